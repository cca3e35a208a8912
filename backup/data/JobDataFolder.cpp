/*
 * Decides where the job database lives and puts a first copy of it there. JobDataFolder picks the
 * program folder or the user's data folder, MakeJobDataFolder creates the user's folder on demand,
 * and SeedJobDatabase copies the shipped database into it. The copy is built in a temporary file
 * and then renamed, so a database that exists is always complete.
 */
#include "backup/data/JobDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace qv {

namespace {

const char kDatabaseName[] = "QvBackupDatabase.mdb";

} // namespace

QString UserDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or empty value falls back to the home folder; for example, with the variable
    // unset and the home /home/a, the base is /home/a/.local/share.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Quorvel");
}

QString JobDataFolder(const QString& programFolder) {
    return FolderRefusesFiles(programFolder) ? UserDataFolder() : programFolder;
}

QString MakeJobDataFolder(const QString& programFolder) {
    const QString folder = JobDataFolder(programFolder);
    // Only a user folder that does not exist yet is made, and only one made by this call gets
    // owner-only rights. The folder is returned even when mkpath fails; the seeding then reports
    // the failure.
    if (folder != programFolder && !QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

bool SeedJobDatabase(const QString& programFolder, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString folder = MakeJobDataFolder(programFolder);
    // A program folder that accepts files keeps the shipped database where it is, so there is
    // nothing to copy.
    if (folder == programFolder)
        return true;
    const QString target = QDir(folder).filePath(QLatin1String(kDatabaseName));
    // An existing copy is never overwritten, so the user's jobs survive later starts.
    if (QFileInfo::exists(target))
        return true;
    QFile shipped(QDir(programFolder).filePath(QLatin1String(kDatabaseName)));
    if (!shipped.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取数据库文件“%1”：%2")
                        .arg(shipped.fileName(), shipped.errorString()));
    // A temporary file is made for the owner alone (0600), and stays so when renamed.
    QTemporaryFile copy(QDir(folder).filePath(QStringLiteral("QvBackupDatabase.XXXXXX")));
    // The template puts the temporary file in the target folder, so the rename stays on one file
    // system.
    if (!copy.open())
        return fail(
            QStringLiteral("无法在“%1”中创建数据库文件：%2").arg(folder, copy.errorString()));
    while (!shipped.atEnd()) {
        // Copies in blocks of 65536 bytes; an empty block that comes with an error ends the copy.
        const QByteArray block = shipped.read(1 << 16);
        if (block.isEmpty() && shipped.error() != QFileDevice::NoError)
            return fail(QStringLiteral("无法读取数据库文件“%1”：%2")
                            .arg(shipped.fileName(), shipped.errorString()));
        if (copy.write(block) != block.size())
            return fail(
                QStringLiteral("无法写入数据库文件“%1”：%2").arg(target, copy.errorString()));
    }
    // Flushes the bytes before the rename, so the database name never points at data that is not
    // yet on disk.
    if (!SyncToDisk(copy))
        return fail(QStringLiteral("无法写入数据库文件“%1”：%2").arg(target, copy.errorString()));
    if (copy.rename(target)) {
        // The file is the database now, no longer a temporary one to clean away.
        copy.setAutoRemove(false);
        return true;
    }
    // Another start may have seeded it meanwhile: its copy is as good as this one.
    if (QFileInfo::exists(target))
        return true;
    return fail(QStringLiteral("无法写入数据库文件“%1”：%2").arg(target, copy.errorString()));
}

} // namespace qv
