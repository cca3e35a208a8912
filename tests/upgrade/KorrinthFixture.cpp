/*
 * Provides the upgrade tests with helpers that create a job database from the schema file, set or
 * read its version table backup_rjbb, read its rows back as strings, and create the dbUpdate
 * object. Paths come from QV_PROGRAM_DIR and QV_SOURCE_DIR. Each helper opens its own Connection
 * for the call.
 */
#include "KorrinthFixture.h"

#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "platform/jet/ConnectionText.h"
#include "platform/jet/Cursor.h"
#include "platform/jet/JetError.h"

#include <QDir>
#include <QTest>

namespace qv::test {

namespace {

QString programDir() {
    return qEnvironmentVariable("QV_PROGRAM_DIR");
}

QString schemaFile() {
    return qEnvironmentVariable("QV_SOURCE_DIR") +
           QStringLiteral("/resources/database/QvBackupDatabase.sql");
}

// Fields are joined with "|" and NULL is written as "<null>", so whole tables compare as string
// lists.
QStringList rowsOf(qv::jet::Connection& c, const QString& sql) {
    QStringList rows;
    qv::jet::Cursor cursor = c.query(sql);
    while (cursor.next()) {
        QStringList fields;
        for (int i = 0; i < cursor.fieldCount(); ++i)
            fields << (cursor.isNull(i) ? QStringLiteral("<null>") : cursor.text(i));
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

QString KorrinthFixture::korrinthPath() {
    return programDir() + QStringLiteral("/libKorrinth.so");
}

qv::com::IDbUpdate* KorrinthFixture::createDbUpdate() {
    void* object = nullptr;
    QString error;
    const qv::com::HResult hr =
        qv::com::CreateInstance(qv::com::clsidDbUpdate(), qv::com::iidDbUpdate(), &object, &error);
    // On failure it warns with the error text and returns nullptr.
    if (qv::com::failed(hr) || !object) {
        qWarning("dbUpdate not created: %s", qPrintable(error));
        return nullptr;
    }
    return static_cast<qv::com::IDbUpdate*>(object);
}

// The two file rows cover a non-ASCII path and a quote doubled in SQL, and the system row with ID
// 555 gets a stored password.
void KorrinthFixture::createDatabase(const QString& path, const QString& password) {
    qv::CreateJobDatabase(path, password, schemaFile());
    qv::jet::Connection c = qv::jet::Connection::openFile(path, password);
    c.execute(QStringLiteral(
        "insert into Table_Files([文件名],[路径],[备份文件名],[备份路径],[备份时间],[覆盖方式]) "
        "values('账目.xls','/home/用户/文档','账目.xls','/mnt/备份',30,True)"));
    c.execute(QStringLiteral(
        "insert into Table_Files([文件名],[路径],[备份文件名],[备份路径],[备份时间],[覆盖方式]) "
        "values('notes.txt','/home/u','notes.txt','/srv/b it''s',1440,False)"));
    c.execute(QStringLiteral("update Table_System set [密码]='secret' where [ID]='555'"));
}

QString KorrinthFixture::connectionText(const QString& path, const QString& password) {
    return qv::jet::ConnectionText::build(path, password);
}

// Any existing table is dropped first, so each call leaves only the state asked for: no table, one
// NULL row, one text row, or, for any other value, an empty table.
void KorrinthFixture::setStoredVersion(const QString& path, Stored stored, const QString& text,
                                       const QString& password) {
    qv::jet::Connection c = qv::jet::Connection::openFile(path, password);
    if (c.tableExists(QStringLiteral("backup_rjbb")))
        c.execute(QStringLiteral("drop table backup_rjbb"));
    if (stored == Stored::NoTable)
        return;
    c.execute(
        QStringLiteral("create table backup_rjbb([ID] autoincrement(1,1) ,[bb] varchar(50))"));
    if (stored == Stored::NullValue)
        c.execute(QStringLiteral("insert into backup_rjbb([bb]) values(NULL)"));
    else if (stored == Stored::Text)
        c.execute(QStringLiteral("insert into backup_rjbb([bb]) values('%1')").arg(text));
}

// The answer "<no table>" tells a missing table apart from an empty one, which returns an empty
// list.
QStringList KorrinthFixture::versionRows(const QString& path, const QString& password) {
    qv::jet::Connection c = qv::jet::Connection::openFile(path, password);
    if (!c.tableExists(QStringLiteral("backup_rjbb")))
        return {QStringLiteral("<no table>")};
    QStringList rows;
    qv::jet::Cursor cursor = c.query(QStringLiteral("select bb from backup_rjbb order by ID"));
    while (cursor.next())
        rows << (cursor.isNull(0) ? QStringLiteral("<null>") : cursor.text(0));
    return rows;
}

QStringList KorrinthFixture::userRows(const QString& path, const QString& password) {
    qv::jet::Connection c = qv::jet::Connection::openFile(path, password);
    return rowsOf(c, QStringLiteral("select * from Table_Files order by [序号]")) +
           rowsOf(c, QStringLiteral("select * from Table_System order by [ID]"));
}

bool KorrinthFixture::acceptsEmptyPassword(const QString& path, const QString& password) {
    qv::jet::Connection c = qv::jet::Connection::openFile(path, password);
    return c.allowsZeroLength(QStringLiteral("Table_System"), QStringLiteral("密码"));
}

// Returns true only when both opening the file and counting Table_Files rows succeed, and false on
// a JetError.
bool KorrinthFixture::opensWith(const QString& path, const QString& password) {
    try {
        qv::jet::Connection c = qv::jet::Connection::openFile(path, password);
        c.value(QStringLiteral("select count(*) from Table_Files"));
        return true;
    } catch (const qv::jet::JetError&) {
        return false;
    }
}

} // namespace qv::test
