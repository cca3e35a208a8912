/*
 * Runs WriteProductInfo against a private registry folder and checks what it stores, what it
 * reports and what it leaves alone. WriteProductInfo returns the names of the values it rewrote,
 * in a fixed order, so comparing that list shows exactly which writes happened. Stored values are
 * read back through Writ with the local-machine selector. A FakeDialogService on the stack records
 * any message box, so a test can require that none was shown, or exactly one. init and cleanup
 * give each test a fresh temp folder and private registry, so every test starts from an empty
 * store.
 */
#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "backup/registry/ProductInfo.h"
#include "backup/registry/Writ.h"
#include "platform/registry/AutostartEntry.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qv;

namespace {

// Selector that Writ takes for the local-machine root; the store tests map selector 2 to
// HKEY_LOCAL_MACHINE.json.
constexpr qint16 kLocalMachine = 2;

// The identity of a file's current contents: the store replaces its files whole, so a write
// always yields a new inode.
QPair<qulonglong, qint64> identity(const QString& path) {
    struct stat st = {};
    // A path that cannot be stat'ed gives {0, -1}, which no existing file matches, so a file that
    // vanished or appeared never compares equal to one that was there.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, -1};
    return {qulonglong(st.st_ino), qint64(st.st_size)};
}

QString stored(const QString& name) {
    // Only "Backup" lives under the autostart key; every other product value lives under the
    // product info key. A missing value reads back as an empty string.
    const QString key = name == "Backup" ? AutostartKey() : ProductInfoKey();
    return Writ().ReadData(kLocalMachine, key, name);
}

} // namespace

class ProductInfoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartWritesAllSecondWritesNothing();
    void onlyValuesThatDifferAreRewritten_data();
    void onlyValuesThatDifferAreRewritten();
    void movedProgramRewritesItsFolderValues();
    void folderWithBlanksIsStoredUnquoted();
    void refusedWritesGoUnnoticed();
    void damagedStoreIsReportedOnceAndLeftAlone();

private:
    std::unique_ptr<test::TempFolder> folder_;
    std::unique_ptr<test::PrivateRegistry> registry_;
    QString registryDir_;
};

void ProductInfoTest::init() {
    folder_ = std::make_unique<test::TempFolder>();
    registry_ = std::make_unique<test::PrivateRegistry>();
    // Kept so the tests can look at the raw JSON file and the autostart folder that the private
    // registry places under it.
    registryDir_ = registry_->folder();
}

void ProductInfoTest::cleanup() {
    registry_.reset();
    folder_.reset();
}

void ProductInfoTest::firstStartWritesAllSecondWritesNothing() {
    test::FakeDialogService dialogs;
    const QString program = folder_->file("bin");
    // QCOMPARE on string lists also checks order, so this is the order in which WriteProductInfo
    // reports a first, full write.
    const QStringList all = {"SoftName",    "Edition",   "SetupDir", "ProductName",
                             "Description", "Publisher", "HelpFile", "Backup"};
    QCOMPARE(WriteProductInfo(program), all);

    QCOMPARE(stored("SoftName"), QString("Backup.exe"));
    QCOMPARE(stored("Edition"), QString("2.2.0"));
    // Together with the line above, this ties the build's version string to "2.2.0", so this check
    // fails whenever the version changes.
    QCOMPARE(stored("Edition"), QString(QV_VERSION));
    QCOMPARE(stored("SetupDir"), program);
    QCOMPARE(stored("HelpFile"), program + "/Help.chm");
    QCOMPARE(stored("Backup"), program + "/Backup.exe");
    for (const char* name : {"ProductName", "Description", "Publisher"})
        QVERIFY2(!stored(name).isEmpty(), name);
    // The key name is spelled as the program has always spelled it.
    QVERIFY(QString::fromUtf8(test::readAll(registryDir_ + "/HKEY_LOCAL_MACHINE.json"))
                .contains("Infomation"));

    // The desktop starts the real program of that folder.
    const QString entry =
        registryDir_ + "/autostart-system/" + registry::AutostartEntry::fileName();
    QVERIFY(QFile::exists(entry));
    QVERIFY(QString::fromUtf8(test::readAll(entry)).contains(program + "/Backup"));

    // The store replaces its files whole, so an unchanged inode and size after the second call
    // proves that no write happened at all, not just that the same bytes were written again.
    const auto storeBefore = identity(registryDir_ + "/HKEY_LOCAL_MACHINE.json");
    const auto entryBefore = identity(entry);
    QCOMPARE(WriteProductInfo(program), QStringList());
    QCOMPARE(identity(registryDir_ + "/HKEY_LOCAL_MACHINE.json"), storeBefore);
    QCOMPARE(identity(entry), entryBefore);
    QVERIFY(dialogs.shown.isEmpty());
}

// Each row stores one value that differs from the expected one only by blanks, letter case,
// release, quoting or emptiness. Every such difference must count as a difference. "%1" in a row
// is replaced by the program folder before the value is stored.
void ProductInfoTest::onlyValuesThatDifferAreRewritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("storedData");
    // Adjacent literals are joined at compile time, so QV_VERSION must expand to a string literal.
    QTest::newRow("edition with a leading blank") << "Edition"
                                                  << " " QV_VERSION;
    QTest::newRow("edition with a trailing blank") << "Edition" << QV_VERSION " ";
    QTest::newRow("edition of an older release") << "Edition"
                                                 << "2.1.0";
    QTest::newRow("file name in other letter case") << "SoftName"
                                                    << "backup.exe";
    QTest::newRow("autostart value quoted") << "Backup"
                                            << "\"%1/Backup.exe\"";
    QTest::newRow("autostart value removed by the user") << "Backup"
                                                         << "";
}

void ProductInfoTest::onlyValuesThatDifferAreRewritten() {
    QFETCH(QString, name);
    QFETCH(QString, storedData);
    test::FakeDialogService dialogs;
    const QString program = folder_->file("bin");
    WriteProductInfo(program);
    const QString key = name == "Backup" ? AutostartKey() : ProductInfoKey();
    Writ().WritData(kLocalMachine, key, name,
                    storedData.contains("%1") ? storedData.arg(program) : storedData);

    // Exactly the one tampered name is rewritten; the second, empty result proves the rewrite
    // restored the expected value.
    QCOMPARE(WriteProductInfo(program), QStringList{name});
    QCOMPARE(WriteProductInfo(program), QStringList());
    QVERIFY(dialogs.shown.isEmpty());
}

void ProductInfoTest::movedProgramRewritesItsFolderValues() {
    test::FakeDialogService dialogs;
    WriteProductInfo(folder_->file("old place"));
    const QString moved = folder_->file("new place");
    // Only the three values that depend on the folder change; the name, edition and fixed texts
    // stay as they were.
    QCOMPARE(WriteProductInfo(moved), QStringList({"SetupDir", "HelpFile", "Backup"}));
    QCOMPARE(stored("SetupDir"), moved);
    QCOMPARE(stored("Backup"), moved + "/Backup.exe");
}

void ProductInfoTest::folderWithBlanksIsStoredUnquoted() {
    test::FakeDialogService dialogs;
    // A folder with blanks and non-ASCII letters must still be stored as the plain path, with no
    // quotes added.
    const QString program = folder_->file("My Programs/定时 备份");
    WriteProductInfo(program);
    QCOMPARE(stored("Backup"), program + "/Backup.exe");
    QCOMPARE(stored("SetupDir"), program);
    QVERIFY(dialogs.shown.isEmpty());
}

void ProductInfoTest::refusedWritesGoUnnoticed() {
    // A store whose folder cannot be created stands for a registry without write rights (the
    // tests may run as root, for whom file modes refuse nothing).
    folder_->write("not a folder", "x");
    // QV_REGISTRY_DIR points below a regular file, so the store cannot create its folder; the
    // write must fail silently, with an empty result and no dialog.
    qputenv("QV_REGISTRY_DIR", folder_->file("not a folder/registry").toUtf8());
    test::FakeDialogService dialogs;
    QCOMPARE(WriteProductInfo(folder_->file("bin")), QStringList());
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(stored("SoftName"), QString());
}

void ProductInfoTest::damagedStoreIsReportedOnceAndLeftAlone() {
    const QByteArray damaged = "{ this is not a registry";
    QVERIFY(QDir().mkpath(registryDir_));
    QFile store(registryDir_ + "/HKEY_LOCAL_MACHINE.json");
    QVERIFY(store.open(QIODevice::WriteOnly));
    QCOMPARE(store.write(damaged), qint64(damaged.size()));
    store.close();
    test::FakeDialogService dialogs;
    QCOMPARE(WriteProductInfo(folder_->file("bin")), QStringList());
    // The damaged file gets exactly one message; the checks below pin its title, icon and buttons,
    // and then require the file to be left byte for byte.
    QCOMPARE(dialogs.texts(), QStringList({"注册表文件损坏！"}));
    QCOMPARE(dialogs.shown.at(0).title, QString("错误!"));
    QCOMPARE(dialogs.shown.at(0).icon, ui::MessageIcon::Exclamation);
    QCOMPARE(dialogs.shown.at(0).buttons, ui::MessageButtons::Ok);
    QCOMPARE(test::readAll(registryDir_ + "/HKEY_LOCAL_MACHINE.json"), damaged);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ProductInfoTest)
#include "test_productinfo.moc"
