/*
 * Runs the build tool that makes the shipped job database and checks the file it writes: its two
 * tables and their columns, a single system row whose password column is null, and that it opens
 * under the password handed to the tool but not under another. A second test runs the tool again
 * over a database that already holds a job and requires the file's bytes to be unchanged. Each
 * test works in its own temporary folder.
 */
#include "JobDatabaseFixture.h"
#include "TempFolder.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <QProcess>
#include <QtTest>

using namespace qv;
using qv::test::TempFolder;

// The database the build puts into the program folder, made by the build tool.
class ShippedDatabaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createdWithTheShippedLayout();
    void existingDatabaseIsNeverTouched();

private:
    static int runTool(const QString& target);
};

int ShippedDatabaseTest::runTool(const QString& target) {
    // The tool is found relative to QV_PROGRAM_DIR; QProcess::execute returns the tool's exit
    // code, or a negative value when it could not start or crashed, so only a clean run compares
    // equal to 0.
    const QString tool = qEnvironmentVariable("QV_PROGRAM_DIR") + "/../tools/qv_makedb";
    return QProcess::execute(tool, {qv::test::jobDatabaseSchema(), target, "3846"});
}

void ShippedDatabaseTest::createdWithTheShippedLayout() {
    TempFolder dir;
    const QString db = dir.file("QvBackupDatabase.mdb");
    QCOMPARE(runTool(db), 0);
    try {
        jet::Connection c = jet::Connection::openFile(db, "3846");
        QCOMPARE(c.tables(), QStringList({"Table_Files", "Table_System"})); // no version table yet
        QCOMPARE(c.columns("Table_Files"), QStringList({"序号", "文件名", "路径", "备份文件名",
                                                        "备份路径", "备份时间", "覆盖方式"}));
        QCOMPARE(c.value("select count(*) from Table_Files").toInt(), 0);
        QCOMPARE(c.value("select count(*) from Table_System").toInt(), 1);
        bool hasRow = false;
        // hasRow tells a null column in an existing row apart from no row at all, since both make
        // value() null.
        QVERIFY(c.value("select [密码] from Table_System where [ID]='555'", &hasRow).isNull());
        QVERIFY(hasRow);
        QVERIFY(!c.allowsZeroLength("Table_System", "密码")); // layout 2.1
    } catch (const jet::JetError& e) {
        QFAIL(qPrintable(e.description()));
    }
    // A wrong password must make opening throw instead of handing back a connection.
    QVERIFY_THROWS_EXCEPTION(jet::JetError, jet::Connection::openFile(db, "0000"));
}

void ShippedDatabaseTest::existingDatabaseIsNeverTouched() {
    TempFolder dir;
    const QString db = dir.file("QvBackupDatabase.mdb");
    QCOMPARE(runTool(db), 0);
    {
        jet::Connection c = jet::Connection::openFile(db, "3846");
        c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                  "values('a','/a','b','/b',5,1)");
    }
    // The connection's scope has ended here, so the inserted row is already in the file; the
    // second run must leave every byte as it was.
    const QByteArray before = qv::test::readAll(db);
    QCOMPARE(runTool(db), 0);
    QCOMPARE(qv::test::readAll(db), before);
}

QTEST_GUILESS_MAIN(ShippedDatabaseTest)
#include "test_shippeddatabase.moc"
