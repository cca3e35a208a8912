/*
 * Tests the Jet-style Connection and Database layer over encrypted SQLite files, always through
 * real files in a temporary folder, usually built by the job-database fixture. Each slot drives
 * Connection::openFile or a Database call and checks the JetError kind a failing call throws, how
 * values render, schema queries, locking against other connections, key caching, compaction,
 * password changes and the zero-length rule. failureOf turns a thrown JetError into its kind so
 * QCOMPARE can check it. RawConnection opens the same file directly through sqlite3, so its locks
 * and key handling come from the engine rather than from Connection. Many tests also compare file
 * bytes before and after a failing call to show the failure wrote nothing.
 */
#include "TempFolder.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/jet/KeyCache.h"
#include "tests/data/JobDatabaseFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <sys/stat.h>

using namespace qv::jet;
using qv::test::TempFolder;

namespace {

// Password the fixture databases are opened with; other strings passed to openFile in these tests
// are chosen to differ from it.
const QString pwd = QStringLiteral("3846");

// Runs action and returns the kind of the JetError it throws, copying the description out only
// when a pointer is given. If action finishes without throwing, the result is Kind(-1). Exceptions
// of other types are not caught and leave the test.
JetError::Kind failureOf(const std::function<void()>& action, QString* description = nullptr) {
    try {
        action();
    } catch (const JetError& e) {
        if (description)
            *description = e.description();
        return e.kind();
    }
    return JetError::Kind(-1);
}

// Each byte is the low 8 bits of one 32-bit random number. The content differs on every run, so
// callers may rely only on the length.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->generate() & 0xff);
    return bytes;
}

// Another program's connection, through the raw engine, so that its locks are real.
struct RawConnection {
    // Owned by this object and closed by the destructor.
    sqlite3* db = nullptr;
    RawConnection(const QString& path, const QString& password) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = "PRAGMA key = '" + password.toUtf8() + "'";
        sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr);
    }
    ~RawConnection() { sqlite3_close_v2(db); }
    // Runs every semicolon-separated statement in sql and returns the SQLite result code. A
    // transaction begun in one call stays open into the next, which is how the lock tests keep
    // holding a lock.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badFiles_data();
    void badFiles();
    void truncatedAtPageBoundaryFailsOnRead();
    void wrongPasswordTellsSo();
    void valuesRenderedAsJet();
    void oneStatementPerCall();
    void schemaQuestions();
    void writeLockOfAnotherConnection();
    void exclusiveLockOfAnotherConnection();
    void exclusiveOpenNeedsTheFileAlone();
    void keyDerivedOncePerFileAndPassword();
    void replacedFileIsOpenedWithItsOwnSalt();
    void compactionKeepsDataAndPassword();
    void compactionRefusesLeftoverTarget();
    void compactionRefusesFileInUse();
    void changePassword();
    void changePasswordToAndFromEmpty();
    void changePasswordNeedsTheFileAlone();
    void allowZeroLength();
    void refusingZeroLengthRollsBackWhenRowsHoldIt();
    void createRefusesExistingFile();
    void newDatabaseIsPrivate();
};

// The expected kind depends on length, not content. 3001 bytes is not a multiple of 4096 and is
// refused as not a database. Exactly 4096 random bytes pass as one page and are reported as a
// wrong password.
void ConnectionTest::badFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::newRow("random bytes of odd length") << randomBytes(3001) << int(JetError::NotADatabase);
    QTest::newRow("random bytes in whole pages")
        << randomBytes(4096) << int(JetError::WrongPassword);
    QTest::newRow("empty file") << QByteArray() << int(JetError::NotADatabase);
    QTest::newRow("text file") << QByteArray("just some text\n") << int(JetError::NotADatabase);
}

// A failed open must not initialise, repair or truncate the file, and the message must name the
// path.
void ConnectionTest::badFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    TempFolder dir;
    const QString path = dir.write("bad.mdb", bytes);
    QString description;
    QCOMPARE(int(failureOf([&] { Connection::openFile(path, pwd); }, &description)), kind);
    QVERIFY(description.contains(path));
    QCOMPARE(qv::test::readAll(path), bytes); // never written
}

// Makes a file of several pages, then cuts two copies. Half plus 100 bytes ends mid-page and is
// refused at open. The first 4 KiB ends on a page boundary, opens cleanly and fails only when a
// scan reaches the missing pages.
void ConnectionTest::truncatedAtPageBoundaryFailsOnRead() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    {
        // The inner scope closes the connection before the file is read back as bytes.
        Connection c = Connection::openFile(path, pwd);
        // One transaction around all 200 inserts, committed once after the loop.
        c.execute("begin");
        // Each name is 300 'x' characters plus the index, so 200 rows fill several pages.
        for (int i = 0; i < 200; ++i)
            c.execute(
                QStringLiteral(
                    "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                    "values('%1','/a/%1','b','/b/%1',5,1)")
                    .arg(QString(300, QLatin1Char('x')) + QString::number(i)));
        c.execute("commit");
    }
    const QByteArray whole = qv::test::readAll(path);
    // More than 8 KiB means more than two 4096-byte pages, so the 4 KiB copy is strictly shorter
    // than the original.
    QVERIFY(whole.size() > 8 * 1024);
    // Cut in the middle of a page, and at a page boundary.
    const QString odd = dir.write("odd.mdb", whole.left(whole.size() / 2 + 100));
    QCOMPARE(failureOf([&] { Connection::openFile(odd, pwd); }), JetError::NotADatabase);
    const QString even = dir.write("even.mdb", whole.left(4 * 1024));
    // The open here is expected to succeed; the error must come from stepping the cursor, so the
    // loop reads every row.
    const JetError::Kind kind = failureOf([&] {
        Connection c = Connection::openFile(even, pwd);
        Cursor rows = c.query("select * from Table_Files order by 序号");
        while (rows.next()) {
        }
    });
    QCOMPARE(kind, JetError::Damaged);
    // The read failure must not write to the truncated copy either.
    QCOMPARE(qv::test::readAll(even), whole.left(4 * 1024));
}

void ConnectionTest::wrongPasswordTellsSo() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    const QByteArray before = qv::test::readAll(path);
    QString description;
    // "3847" differs from the right password in one digit.
    QCOMPARE(failureOf([&] { Connection::openFile(path, "3847"); }, &description),
             JetError::WrongPassword);
    // The message must mention the password (密码).
    QVERIFY(description.contains(QStringLiteral("密码")));
    // An empty password is also a wrong password; it does not open the encrypted file.
    QCOMPARE(failureOf([&] { Connection::openFile(path, QString()); }), JetError::WrongPassword);
    // A missing path reports MissingFile, and the check that follows proves the open did not
    // create it.
    QCOMPARE(failureOf([&] { Connection::openFile(dir.file("missing.mdb"), pwd); }, &description),
             JetError::MissingFile);
    QVERIFY(!QFile::exists(dir.file("missing.mdb")));
    QCOMPARE(qv::test::readAll(path), before);
}

void ConnectionTest::valuesRenderedAsJet() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    Connection c = Connection::openFile(path, pwd);
    c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
              "values('','p',NULL,'q',30,1)");
    c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
              "values('a','p','b','q',2.5,True)");
    c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
              "values('a','p','b','q',1.5,0)");
    // Columns in order: 0 序号 (auto number), 1 文件名, 2 路径, 3 备份文件名, 4 备份路径, 5 备份时间, 6 覆盖方式.
    Cursor rows = c.query("select * from Table_Files order by 序号");
    QCOMPARE(rows.fieldCount(), 7);
    QCOMPARE(rows.fieldName(0), QStringLiteral("序号"));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(0), QStringLiteral("1"));
    QCOMPARE(rows.value(0), QVariant(qint64(1)));
    QVERIFY(!rows.value(1).isNull()); // the empty text is not NULL
    QCOMPARE(rows.value(1).toString(), QString());
    QVERIFY(rows.value(3).isNull());
    QVERIFY(rows.isNull(3));
    // Row one: 30 minutes renders as "30", and 1 in 覆盖方式 renders as "True" with a boolean value.
    QCOMPARE(rows.text(5), QStringLiteral("30"));
    QCOMPARE(rows.text(6), QStringLiteral("True"));
    QCOMPARE(rows.value(6), QVariant(true));
    QVERIFY(rows.next());
    // Both 2.5 here and 1.5 in the next row become "2". Rounding half up would have given 3 for
    // 2.5.
    QCOMPARE(rows.text(5), QStringLiteral("2")); // whole minutes, halves to even
    QCOMPARE(rows.text(6), QStringLiteral("True"));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(5), QStringLiteral("2"));
    QCOMPARE(rows.text(6), QStringLiteral("False"));
    QVERIFY(!rows.next());
    // A plain double keeps its fraction in render, so the rounding above comes from the column,
    // not from render itself.
    QCOMPARE(Cursor::render(QVariant(2.5)), QStringLiteral("2.5"));
    // Jet literals work in SQL: True matches the rows stored as True and 1, and No matches the row
    // stored as 0.
    QCOMPARE(c.value("select count(*) from Table_Files where 覆盖方式=True").toInt(), 2);
    QCOMPARE(c.value("select count(*) from Table_Files where 覆盖方式=No").toInt(), 1);
    bool hasRow = true;
    // hasRow tells "a row whose value is NULL" apart from "no row at all"; both return a null
    // QVariant.
    QVERIFY(c.value("select 密码 from Table_System where [ID]='555'", &hasRow).isNull());
    QVERIFY(hasRow);
    c.value("select 密码 from Table_System where [ID]='none'", &hasRow);
    QVERIFY(!hasRow);
}

void ConnectionTest::oneStatementPerCall() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    Connection c = Connection::openFile(path, pwd);
    // Two statements in one call are refused as a whole. The next checks show neither ran: the
    // table exists and the single system row is still there.
    QCOMPARE(failureOf([&] { c.execute("delete * from Table_System; drop table Table_Files"); }),
             JetError::Statement);
    QVERIFY(c.tableExists("Table_Files"));
    QCOMPARE(c.value("select count(*) from Table_System").toInt(), 1);
    // A single trailing semicolon is accepted. execute returns the affected row count, 0 here
    // because no row has 序号 99.
    QCOMPARE(c.execute("delete * from Table_Files where 序号=99;"), 0);
    QString description;
    QCOMPARE(failureOf([&] { c.execute("select * from NoSuchTable"); }, &description),
             JetError::Statement);
    QVERIFY(description.contains("NoSuchTable"));
}

void ConnectionTest::schemaQuestions() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    Connection c = Connection::openFile(path, pwd);
    // tables() lists exactly the two fixture tables, in this order. tableExists ignores letter
    // case.
    QCOMPARE(c.tables(), QStringList({"Table_Files", "Table_System"}));
    QVERIFY(c.tableExists("table_system"));
    QVERIFY(!c.tableExists("backup_rjbb"));
    QCOMPARE(c.columns("Table_Files"), QStringList({"序号", "文件名", "路径", "备份文件名",
                                                    "备份路径", "备份时间", "覆盖方式"}));
    // Jet DDL with autoincrement(1,1) is accepted, so two inserts give IDs 1 and 2.
    c.execute("create table backup_rjbb([ID] autoincrement(1,1) ,[bb] varchar(50))");
    c.execute("insert into backup_rjbb([bb]) values('2.1')");
    c.execute("insert into backup_rjbb([bb]) values('2.2')");
    QVERIFY(c.tableExists("backup_rjbb"));
    QCOMPARE(c.value("select max([ID]) from backup_rjbb").toInt(), 2);
}

void ConnectionTest::writeLockOfAnotherConnection() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    RawConnection other(path, pwd);
    // BEGIN IMMEDIATE takes the write lock and holds it with an uncommitted insert until COMMIT.
    QCOMPARE(other.exec("BEGIN IMMEDIATE; insert into Table_System values('1','x');"), SQLITE_OK);
    Connection c = Connection::openFile(path, pwd);
    QCOMPARE(c.value("select count(*) from Table_System").toInt(), 1); // readers still read
    QElapsedTimer clock;
    clock.start();
    QString description;
    QCOMPARE(failureOf([&] { c.execute("delete * from Table_System"); }, &description),
             JetError::Busy);
    // Busy must come from a short timeout, well under five seconds.
    QVERIFY2(clock.elapsed() < 5000, "a short busy timeout, not an endless wait");
    // The message must say the file is locked (锁定).
    QVERIFY(description.contains(QStringLiteral("锁定")));
    QCOMPARE(other.exec("COMMIT"), SQLITE_OK);
    // After the other side commits, its row is visible and the count goes from 1 to 2.
    QCOMPARE(c.value("select count(*) from Table_System").toInt(), 2);
}

void ConnectionTest::exclusiveLockOfAnotherConnection() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    RawConnection other(path, pwd);
    // An exclusive transaction blocks readers too, so the open itself fails Busy rather than a
    // later query.
    QCOMPARE(other.exec("BEGIN EXCLUSIVE; insert into Table_System values('1','x');"), SQLITE_OK);
    QCOMPARE(failureOf([&] { Connection::openFile(path, pwd); }), JetError::Busy);
    other.exec("ROLLBACK");
    Connection c = Connection::openFile(path, pwd);
    // ROLLBACK dropped the other connection's insert, so only the fixture row remains.
    QCOMPARE(c.value("select count(*) from Table_System").toInt(), 1);
}

void ConnectionTest::exclusiveOpenNeedsTheFileAlone() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    {
        Connection shared = Connection::openFile(path, pwd);
        QCOMPARE(failureOf([&] { Connection::openFile(path, pwd, Connection::Mode::Exclusive); }),
                 JetError::InUse);
    }
    Connection alone = Connection::openFile(path, pwd, Connection::Mode::Exclusive);
    // While the exclusive connection lives, even a shared open is refused with InUse; after close
    // a shared open works again.
    QCOMPARE(failureOf([&] { Connection::openFile(path, pwd); }), JetError::InUse);
    alone.close();
    Connection again = Connection::openFile(path, pwd);
    QVERIFY(again.isOpen());
}

void ConnectionTest::keyDerivedOncePerFileAndPassword() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    const int before = KeyCache::derivationCount();
    for (int i = 0; i < 5; ++i) {
        Connection c = Connection::openFile(path, pwd);
        QCOMPARE(c.value("select [ID] from Table_System").toString(), QStringLiteral("555"));
    }
    QCOMPARE(KeyCache::derivationCount(), before); // created with the key already cached
    // Two wrong tries in a row both fail, and the correct password still opens the file
    // afterwards.
    QCOMPARE(failureOf([&] { Connection::openFile(path, "wrong"); }), JetError::WrongPassword);
    QCOMPARE(failureOf([&] { Connection::openFile(path, "wrong"); }), JetError::WrongPassword);
    Connection c = Connection::openFile(path, pwd);
    QVERIFY(c.isOpen());
}

void ConnectionTest::replacedFileIsOpenedWithItsOwnSalt() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    const QString other = dir.file("other.mdb");
    qv::test::makeJobDatabase(path);
    // The two files are created separately, so their keys are derived independently.
    qv::test::makeJobDatabase(other);
    {
        Connection c = Connection::openFile(other, pwd);
        c.execute("update Table_System set 密码='from the other file'");
    }
    // The connection lives only for this statement; the point is the key it leaves cached for this
    // path.
    Connection::openFile(path, pwd); // the first file's key is cached
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(other, path));
    // The path now names the other file, and reading its distinctive 密码 value proves it was
    // decrypted with its own key.
    Connection c = Connection::openFile(path, pwd);
    QCOMPARE(c.value("select 密码 from Table_System").toString(),
             QStringLiteral("from the other file"));
}

void ConnectionTest::compactionKeepsDataAndPassword() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    {
        Connection c = Connection::openFile(path, pwd);
        for (int i = 0; i < 3; ++i)
            c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                      "values('a','b','c','d',5,1)");
        // The fixture's Table_Files starts empty, so the three rows get 序号 1 to 3 and deleting 3
        // leaves two.
        c.execute("delete * from Table_Files where 序号=3");
    }
    Database::compact(path, dir.file("tempData.mdb"), pwd);
    // Compaction goes through the temporary target and must not leave it behind.
    QVERIFY(!QFile::exists(dir.file("tempData.mdb")));
    Connection c = Connection::openFile(path, pwd);
    QCOMPARE(c.value("select count(*) from Table_Files").toInt(), 2);
    QVERIFY(!c.allowsZeroLength("Table_System", "密码")); // triggers kept
    c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
              "values('a','b','c','d',5,1)");
    // The new row's number only has to be at least 3, so reusing the deleted 3 is allowed.
    QVERIFY(c.value("select max(序号) from Table_Files").toInt() >= 3);
    c.close();
    // The compacted file is still keyed with the old password, so another password is refused.
    QCOMPARE(failureOf([&] { Connection::openFile(path, "other"); }), JetError::WrongPassword);
}

void ConnectionTest::compactionRefusesLeftoverTarget() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    const QByteArray before = qv::test::readAll(path);
    const QString leftover = dir.write("tempData.mdb", "left over");
    QString description;
    // An existing target is refused, and the message names it. The checks that follow show neither
    // file changed.
    QCOMPARE(failureOf([&] { Database::compact(path, leftover, pwd); }, &description),
             JetError::FileExists);
    QVERIFY(description.contains("tempData.mdb"));
    QCOMPARE(qv::test::readAll(path), before);
    QCOMPARE(qv::test::readAll(leftover), QByteArray("left over"));
}

void ConnectionTest::compactionRefusesFileInUse() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    const QByteArray before = qv::test::readAll(path);
    Connection open = Connection::openFile(path, pwd);
    // An open connection makes compaction fail with InUse, before any temporary file is made and
    // without touching the source.
    QCOMPARE(failureOf([&] { Database::compact(path, dir.file("tempData.mdb"), pwd); }),
             JetError::InUse);
    QVERIFY(!QFile::exists(dir.file("tempData.mdb")));
    QCOMPARE(qv::test::readAll(path), before);
}

void ConnectionTest::changePassword() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    Database::changePassword(path, pwd, "新密码 1");
    // Another program that knows the password reads the file as the engine derives keys.
    QCOMPARE(RawConnection(path, "新密码 1").exec("select count(*) from Table_Files"), SQLITE_OK);
    // After the change the old password is wrong, and the new one reads the fixture row.
    QCOMPARE(failureOf([&] { Connection::openFile(path, pwd); }), JetError::WrongPassword);
    Connection c = Connection::openFile(path, "新密码 1");
    QCOMPARE(c.value("select [ID] from Table_System").toString(), QStringLiteral("555"));
    c.close();
    // A wrong current password is refused with WrongPassword before anything is rewritten.
    QCOMPARE(failureOf([&] { Database::changePassword(path, "wrong", "x"); }),
             JetError::WrongPassword);
    Database::changePassword(path, "新密码 1", pwd);
    QVERIFY(Connection::openFile(path, pwd).isOpen());
}

void ConnectionTest::changePasswordToAndFromEmpty() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    // An empty new password leaves a plain, readable SQLite file and no leftover .rekey file
    // beside it.
    Database::changePassword(path, pwd, QString());
    QVERIFY(qv::test::readAll(path).startsWith("SQLite format 3"));
    QVERIFY(!QFile::exists(path + ".rekey"));
    QCOMPARE(
        Connection::openFile(path, QString()).value("select [ID] from Table_System").toString(),
        QStringLiteral("555"));
    // Going back from empty to "abc" encrypts the file again, so its plain header disappears and
    // an empty password no longer opens it.
    Database::changePassword(path, QString(), "abc");
    QVERIFY(!qv::test::readAll(path).startsWith("SQLite format 3"));
    QCOMPARE(RawConnection(path, "abc").exec("select count(*) from Table_Files"), SQLITE_OK);
    QCOMPARE(failureOf([&] { Connection::openFile(path, QString()); }), JetError::WrongPassword);
    QCOMPARE(Connection::openFile(path, "abc").value("select [ID] from Table_System").toString(),
             QStringLiteral("555"));
}

void ConnectionTest::changePasswordNeedsTheFileAlone() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    {
        Connection open = Connection::openFile(path, pwd);
        // An open connection blocks the change with InUse. The open after the scope shows the
        // original password still works.
        QCOMPARE(failureOf([&] { Database::changePassword(path, pwd, "x"); }), JetError::InUse);
    }
    QVERIFY(Connection::openFile(path, pwd).isOpen());
}

void ConnectionTest::allowZeroLength() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    Connection c = Connection::openFile(path, pwd);
    // In the fixture, Table_System.密码 refuses empty text while Table_Files.文件名 accepts it.
    QVERIFY(!c.allowsZeroLength("Table_System", "密码"));
    QVERIFY(c.allowsZeroLength("Table_Files", "文件名"));
    QString description;
    QCOMPARE(failureOf([&] { c.execute("update Table_System set [密码]=''"); }, &description),
             JetError::Statement);
    // The message must mention zero length (零长度).
    QVERIFY(description.contains(QStringLiteral("零长度")));
    // Inserts are checked as well as updates.
    QCOMPARE(failureOf([&] { c.execute("insert into Table_System values('1','')"); }),
             JetError::Statement);
    c.execute("update Table_System set [密码]='x'");
    c.execute("update Table_System set [密码]=NULL"); // NULL stays allowed
    c.execute("insert into Table_System values('2','y')");

    // Allowing empty text keeps the existing rows and values, as the next checks show.
    c.setAllowZeroLength("Table_System", "密码", true);
    QVERIFY(c.allowsZeroLength("Table_System", "密码"));
    c.setAllowZeroLength("Table_System", "密码", true); // again, harmless
    QCOMPARE(c.value("select count(*) from Table_System").toInt(), 2);
    QCOMPARE(c.value("select [密码] from Table_System where [ID]='2'").toString(),
             QStringLiteral("y"));
    c.execute("update Table_System set [密码]=''");
    // Once allowed, the update sets both rows to empty text.
    QCOMPARE(c.value("select count(*) from Table_System where [密码]=''").toInt(), 2);

    // An unknown column or an unknown table is reported as a statement error.
    QCOMPARE(failureOf([&] { c.setAllowZeroLength("Table_System", "nope", true); }),
             JetError::Statement);
    QCOMPARE(failureOf([&] { c.allowsZeroLength("NoTable", "密码"); }), JetError::Statement);
}

void ConnectionTest::refusingZeroLengthRollsBackWhenRowsHoldIt() {
    TempFolder dir;
    const QString path = dir.file("db.mdb");
    qv::test::makeJobDatabase(path);
    Connection c = Connection::openFile(path, pwd);
    c.setAllowZeroLength("Table_System", "密码", true);
    c.execute("update Table_System set [密码]=''");
    // Refusing empty text while a row holds it fails, and the setting stays allowed with the row
    // unchanged.
    QCOMPARE(failureOf([&] { c.setAllowZeroLength("Table_System", "密码", false); }),
             JetError::Statement);
    QVERIFY(c.allowsZeroLength("Table_System", "密码"));
    QCOMPARE(c.value("select count(*) from Table_System where [密码]=''").toInt(), 1);
    // Once no row is empty, refusing succeeds.
    c.execute("update Table_System set [密码]='z'");
    c.setAllowZeroLength("Table_System", "密码", false);
    QVERIFY(!c.allowsZeroLength("Table_System", "密码"));
}

void ConnectionTest::createRefusesExistingFile() {
    TempFolder dir;
    const QString path = dir.write("db.mdb", "mine");
    // The fixture's create fails with FileExists and leaves the existing file's bytes alone.
    QCOMPARE(failureOf([&] { qv::test::makeJobDatabase(path); }), JetError::FileExists);
    QCOMPARE(qv::test::readAll(path), QByteArray("mine"));
    // A bad schema statement fails with Statement and leaves no file behind.
    QCOMPARE(failureOf([&] { Database::create(dir.file("bad.mdb"), pwd, "create tabel x"); }),
             JetError::Statement);
    QVERIFY(!QFile::exists(dir.file("bad.mdb")));
}

// Whatever the umask, a new database is the owner's alone.
void ConnectionTest::newDatabaseIsPrivate() {
    TempFolder dir;
    // With umask 0 nothing is masked, so only the mode create itself asks for decides the
    // permissions. It is restored before the checks so a failing QCOMPARE cannot leave it at 0.
    const mode_t saved = ::umask(0);
    Database::create(dir.file("new.mdb"), pwd, "create table t(x);");
    ::umask(saved);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(dir.file("new.mdb")).constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits. 0600 means read and
    // write for the owner and nothing else.
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

// Runs the tests without a GUI application. The moc include supplies the Q_OBJECT code for a class
// declared in this .cpp file.
QTEST_GUILESS_MAIN(ConnectionTest)
#include "test_connection.moc"
