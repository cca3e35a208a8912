/*
 * Gives each test a temporary program folder holding a new job database built from the shipped SQL
 * schema, and points the program at that folder for the fixture's lifetime. The helpers read and
 * write the database directly through jet::Connection, and each call opens its own connection with
 * the shared password.
 */
#include "ProgramFolder.h"

#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"

namespace qv::test {

namespace {

// This is the password used both to create the database and to open it on every helper call.
const QString kPassword = QStringLiteral("3846");

// Wraps text as a Jet string literal and doubles each single quote, so "it's" becomes 'it''s'.
QString quoted(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

ProgramFolder::ProgramFolder(const QString& layout) {
    // The schema path is built from the QV_SOURCE_DIR environment variable, so the tests need it
    // set to the source tree.
    qv::CreateJobDatabase(database(), kPassword,
                          qEnvironmentVariable("QV_SOURCE_DIR") +
                              QStringLiteral("/resources/database/QvBackupDatabase.sql"));
    // Only layout "2.2" lets the Table_System 密码 column take a zero-length text. Any other layout
    // string leaves the schema as shipped.
    if (layout == QLatin1String("2.2")) {
        jet::Connection db = jet::Connection::openFile(database(), kPassword);
        db.setAllowZeroLength(QStringLiteral("Table_System"), QStringLiteral("密码"), true);
    }
    // The folder is registered only after the database exists, and the destructor clears the
    // registration again.
    qv::SetProgramFolder(folder_.path());
}

ProgramFolder::~ProgramFolder() {
    qv::SetProgramFolder(QString());
}

QString ProgramFolder::database() const {
    return folder_.file(QStringLiteral("QvBackupDatabase.mdb"));
}

void ProgramFolder::exec(const QString& jetSql) const {
    jet::Connection::openFile(database(), kPassword).execute(jetSql);
}

QVariant ProgramFolder::value(const QString& jetSql) const {
    return jet::Connection::openFile(database(), kPassword).value(jetSql);
}

int ProgramFolder::addJob(const QString& name, const QString& path, const QString& backupName,
                          const QString& backupPath, const QString& minutes, bool overwrite) const {
    // The minutes text goes into the statement as written, without quotes. The caller must pass
    // valid numeric SQL.
    exec(
        QStringLiteral("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                       "values(%1,%2,%3,%4,%5,%6)")
            .arg(quoted(name), quoted(path), quoted(backupName), quoted(backupPath), minutes,
                 overwrite ? QStringLiteral("1") : QStringLiteral("0")));
    // This takes the new row's 序号 to be the largest one in the table.
    return value(QStringLiteral("select max(序号) from Table_Files")).toInt();
}

int ProgramFolder::jobCount() const {
    return value(QStringLiteral("select count(*) from Table_Files")).toInt();
}

QString ProgramFolder::storedPassword() const {
    return value(QStringLiteral("select [密码] from Table_System where [ID]='555'")).toString();
}

void ProgramFolder::setStoredPassword(const QString& password) const {
    // An empty password is written as NULL, not as the empty text.
    exec(QStringLiteral("update Table_System set [密码]=") +
         (password.isEmpty() ? QStringLiteral("NULL") : quoted(password)));
}

} // namespace qv::test
