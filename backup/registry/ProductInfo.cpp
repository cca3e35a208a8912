/*
 * Makes a program folder's registry store hold the product information and the autostart entry,
 * writing through Writ only the values whose stored data differs, and returns the names it wrote.
 * Every value is read first, then each differing one is written in table order; a Corrupt result
 * stops the writing, and any exception is shown through ShowErrMsg.
 */
#include "backup/registry/ProductInfo.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/ShowErrMsg.h"
#include "backup/registry/Writ.h"

#include <QDir>

#include <exception>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Root selector passed to Writ for every value here.
constexpr qint16 kLocalMachine = 2;

// One value to ensure: key path, value name and the data it should hold.
struct Wanted {
    QString key;
    QString name;
    QString data;
};

} // namespace

QString ProductInfoKey() {
    return QStringLiteral("SOFTWARE\\Quorvel\\Infomation");
}

QString AutostartKey() {
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
}

QStringList WriteProductInfo(const QString& programFolder) {
    QStringList written;
    try {
        const QString folder = QDir::toNativeSeparators(programFolder);
        const QString separator = QDir::separator();
        // The file name is the fixed Windows name; the store's autostart entry maps it to the
        // real program in the same folder.
        const std::vector<Wanted> wanted = {
            {ProductInfoKey(), QStringLiteral("SoftName"), QStringLiteral("Backup.exe")},
            {ProductInfoKey(), QStringLiteral("Edition"), QStringLiteral(QV_VERSION)},
            {ProductInfoKey(), QStringLiteral("SetupDir"), folder},
            {ProductInfoKey(), QStringLiteral("ProductName"), QStringLiteral("Quorvel")},
            {ProductInfoKey(), QStringLiteral("Description"), QStringLiteral("定时文件备份工具")},
            {ProductInfoKey(), QStringLiteral("Publisher"), QStringLiteral("Quorvel")},
            {ProductInfoKey(), QStringLiteral("HelpFile"),
             folder + separator + QStringLiteral("Help.chm")},
            {AutostartKey(), QStringLiteral("Backup"),
             folder + separator + QStringLiteral("Backup.exe")},
        };

        // The machine-wide values belong to the program folder they describe.
        Writ writ(registry::RegistryStore::forProgramFolder(programFolder));
        std::vector<QString> stored;
        stored.reserve(wanted.size());
        for (const Wanted& w : wanted)
            stored.push_back(writ.ReadData(kLocalMachine, w.key, w.name));

        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const Wanted& w = wanted[i];
            // Example: when only SetupDir differs from the stored data, the result is just
            // "SetupDir".
            if (stored[i] == w.data)
                continue;
            const registry::Result result = writ.writeValue(kLocalMachine, w.key, w.name, w.data);
            // A damaged store has been reported once; the other values would only repeat it.
            if (result.status == registry::Status::Corrupt)
                break;
            // Other refusals are skipped silently and left out of the list.
            if (result.ok())
                written << w.name;
        }
    } catch (const std::exception& e) {
        // An exception with an empty message gets the general registry error text; names written
        // before it are still returned.
        ShowErrMsg(QString::fromLocal8Bit(e.what()).isEmpty()
                       ? QStringLiteral("对注册表操作时发生错误！")
                       : QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrMsg(QStringLiteral("对注册表操作时发生错误！"));
    }
    return written;
}

// Uses ProgramFolder() and drops the list of written names.
void WriteProductInfo() {
    WriteProductInfo(ProgramFolder());
}

} // namespace qv
