#include "backup/data/JobDatabase.h"

#include "backup/data/JobDataFolder.h"

#include "platform/jet/ConnectionText.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>

namespace qv {

namespace {

QString g_databasePath;
QString g_databasePassword;
QString g_programFolder;

} // namespace

QString ProgramFolder() {
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) {
    g_programFolder = folder;
}

QString GetConnectionString() {
    g_databasePath = JobDataFolder(ProgramFolder()) + QStringLiteral("/QvBackupDatabase.mdb");
    g_databasePassword = QStringLiteral("3846");
    return jet::ConnectionText::build(g_databasePath, g_databasePassword);
}

const QString& DatabasePath() {
    return g_databasePath;
}

const QString& DatabasePassword() {
    return g_databasePassword;
}

void CompactJobDatabase(const QString& path, const QString& password) {
    const QString temp =
        path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("tempData.mdb");
    try {
        // A copy left by an interrupted compaction or password change never holds the only
        // copy of the data (each replaces the database in one rename): it goes once the
        // database itself has opened.
        jet::Database::compact(path, temp, password, jet::Database::Leftovers::Discard);
    } catch (const jet::JetError& e) {
        ui::showMessage(e.description(), QStringLiteral("Quorvel"), ui::MessageIcon::Critical,
                        ui::MessageButtons::Ok);
    }
}

void CreateJobDatabase(const QString& path, const QString& password, const QString& schemaFile) {
    jet::Database::createFromSchemaFile(path, password, schemaFile);
}

} // namespace qv
