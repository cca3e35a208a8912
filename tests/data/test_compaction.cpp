/*
 * Checks that CompactJobDatabase shrinks the job database in place and keeps its rows, schema,
 * numbering, mode and owner. It also checks that every failure shows one critical message box and
 * leaves the database and any leftover copy byte for byte as they were, and that copies left by
 * interrupted runs are removed. Each test builds a fresh database in a TempFolder with
 * makeJobDatabase and records message boxes through a FakeDialogService. Tests that point the
 * global program folder at the temporary folder with SetProgramFolder call GetConnectionString
 * before reading DatabasePath, and reset the folder to empty at their end so later tests do not
 * inherit it.
 */
#include "FakeDialogService.h"
#include "JobDatabaseFixture.h"
#include "TempFolder.h"
#include "WithoutPermissionOverride.h"
#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::TempFolder;

class CompactionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compactsInPlace_data();
    void compactsInPlace();
    void failuresAreShownAndStartUpGoesOn_data();
    void failuresAreShownAndStartUpGoesOn();
    void folderWithoutWriteRight();
    void leftoversOfInterruptedRuns_data();
    void leftoversOfInterruptedRuns();
    void keepsSchemaAndNumbering();
    void keepsModeAndOwner_data();
    void keepsModeAndOwner();
};

namespace {

// Inserts `count` jobs in one transaction, with file names f1..f<count>, paths /s/f1.., and 备份时间
// 1..count. On a fresh database they get 序号 1..count, which the callers rely on when they delete
// by 序号 (after addJobs(c, 12) the job with 序号=12 is the highest).
void addJobs(jet::Connection& c, int count) {
    c.execute("begin");
    for (int i = 0; i < count; ++i)
        c.execute(QStringLiteral("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,"
                                 "覆盖方式) values('f%1','/s/f%1','b','/t/b',%1,1)")
                      .arg(i + 1));
    c.execute("commit");
}

// Turns each result row into one string, fields joined by '|' and NULL written as "<null>", so
// whole results compare as plain string lists; for example 序号 13, 备份时间 2 and a true flag give
// "13|2|True".
QStringList rowsOf(jet::Connection& c, const QString& sql) {
    QStringList rows;
    jet::Cursor cursor = c.query(sql);
    while (cursor.next()) {
        QStringList fields;
        for (int i = 0; i < cursor.fieldCount(); ++i)
            fields << (cursor.isNull(i) ? QStringLiteral("<null>") : cursor.text(i));
        rows << fields.join('|');
    }
    return rows;
}

} // namespace

void CompactionTest::compactsInPlace_data() {
    QTest::addColumn<QString>("folder");
    // A path relative to the TempFolder; the second row nests two levels with dots and spaces,
    // which mkpath creates in one call.
    QTest::newRow("plain folder") << "prog";
    QTest::newRow("dots and spaces in the folder names") << "my.app v2.1/Program Files";
}

// Fills 100 jobs and deletes all but 序号 1..10 so the file holds free space. Compaction must then
// shrink the file, leave no tempData.mdb or any other file beside it, and keep exactly those 10
// rows.
void CompactionTest::compactsInPlace() {
    QFETCH(QString, folder);
    TempFolder dir;
    FakeDialogService dialogs;
    const QString programFolder = dir.file(folder);
    QVERIFY(QDir().mkpath(programFolder));
    SetProgramFolder(programFolder);
    GetConnectionString();
    qv::test::makeJobDatabase(DatabasePath());
    {
        jet::Connection c = jet::Connection::open(GetConnectionString());
        c.execute("begin");
        for (int i = 0; i < 100; ++i)
            c.execute(
                QStringLiteral("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,"
                               "覆盖方式) values('f%1','/s/f%1','b','/t/b',%1,1)")
                    .arg(i + 1));
        c.execute("commit");
        c.execute("delete * from Table_Files where 序号>10");
    }
    // The connection above is closed when its block ends; an open connection makes compaction
    // fail, as the "inuse" row of failuresAreShownAndStartUpGoesOn shows.
    const qint64 before = QFileInfo(DatabasePath()).size();
    CompactJobDatabase(DatabasePath(), DatabasePassword());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QVERIFY(!QFile::exists(programFolder + "/tempData.mdb"));
    QVERIFY(QFileInfo(DatabasePath()).size() < before);
    jet::Connection c = jet::Connection::open(GetConnectionString());
    QCOMPARE(c.value("select count(*) from Table_Files").toInt(), 10);
    // Row 7 survived with its own path, so the copy kept the data and not just the row count.
    QCOMPARE(c.value("select 路径 from Table_Files where 序号=7").toString(),
             QStringLiteral("/s/f7"));
    // The database must be the only file left in the folder, so neither the copy nor any side file
    // remains.
    QCOMPARE(QDir(programFolder).entryList(QDir::Files), QStringList({"QvBackupDatabase.mdb"}));
    // The program folder is global state; emptying it keeps later tests from using this test's
    // deleted folder.
    SetProgramFolder(QString());
}

void CompactionTest::failuresAreShownAndStartUpGoesOn_data() {
    // setup names how the database is broken; expected is a fragment that the single message box
    // text must contain.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("database file missing") << "missing" << QStringLiteral("找不到");
    // The wrong password keeps the database from opening, so the stray tempData.mdb must survive
    // untouched and be named in the message.
    QTest::newRow("tempData.mdb left over beside a database that does not open") << "leftover"
                                                                                 << "tempData.mdb";
    QTest::newRow("file in use") << "inuse" << QStringLiteral("使用");
    QTest::newRow("wrong password") << "password" << QStringLiteral("密码");
    QTest::newRow("not a database") << "random" << QStringLiteral("数据库");
    QTest::newRow("truncated database") << "truncated" << QStringLiteral("数据库");
    // The copy fails part-way (a file-size limit stands for a full disk): the one transaction it
    // is written in is given up and the copy removed.
    QTest::newRow("copy cannot be written in full") << "limit" << QStringLiteral("无法压缩");
}

// For each broken state, compaction must show exactly one critical box with one OK button and the
// expected title. It must change no byte of the database or of a leftover tempData.mdb, and it
// must not create or remove the database.
void CompactionTest::failuresAreShownAndStartUpGoesOn() {
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    TempFolder dir;
    FakeDialogService dialogs;
    SetProgramFolder(dir.path());
    GetConnectionString();
    const QString db = DatabasePath();
    qv::test::makeJobDatabase(db);
    QString password = DatabasePassword();
    // Keeps a second connection open for the "inuse" row until its checks have run.
    std::unique_ptr<jet::Connection> holder;
    if (setup == "missing") {
        QFile::remove(db);
    } else if (setup == "leftover") {
        dir.write("tempData.mdb", "from an earlier run");
        // A password other than the fixture's default "3846", so the database does not open.
        password = "0000";
    } else if (setup == "inuse") {
        holder = std::make_unique<jet::Connection>(jet::Connection::open(GetConnectionString()));
    } else if (setup == "password") {
        password = "0000";
    } else if (setup == "random") {
        QFile::remove(db);
        // 8192 bytes from a fixed arithmetic pattern, the same on every run, that is not a
        // database.
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        dir.write("QvBackupDatabase.mdb", bytes);
    } else if (setup == "truncated") {
        const QByteArray whole = qv::test::readAll(db);
        QFile::remove(db);
        // Keeps a little over half of a valid database, so the header is intact but pages are
        // missing.
        dir.write("QvBackupDatabase.mdb", whole.left(whole.size() / 2 + 10));
    }
    // Captured after the setup, so the final comparisons check only what compaction itself did.
    const QByteArray before = qv::test::readAll(db);
    const QByteArray tempBefore = qv::test::readAll(dir.file("tempData.mdb"));

    // The soft file-size limit is lowered so that writing the compacted copy fails part-way.
    // SIGXFSZ is ignored so that the oversized write returns an error instead of ending the test
    // process.
    if (setup == "limit") {
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Half the database size: a 65536-byte database gives a limit of 32768 bytes for any file
        // the process writes.
        small.rlim_cur = rlim_t(before.size() / 2);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        CompactJobDatabase(db, password);
        // Limit and signal are restored right after the call and before any check, so a failing
        // check, which returns early, cannot leave the limit in force.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, previous);
    } else {
        CompactJobDatabase(db, password);
    }

    QCOMPARE(dialogs.shown.size(), 1);
    const ui::MessageBoxRequest box = dialogs.shown.first();
    QVERIFY2(box.text.contains(expected), qPrintable(box.text));
    QCOMPARE(box.title, QStringLiteral("Quorvel"));
    QCOMPARE(box.icon, ui::MessageIcon::Critical);
    QCOMPARE(box.buttons, ui::MessageButtons::Ok);
    // The database exists afterwards exactly when it existed before.
    QCOMPARE(QFile::exists(db), setup != "missing"); // never created, never removed
    QCOMPARE(qv::test::readAll(db), before);
    QCOMPARE(qv::test::readAll(dir.file("tempData.mdb")), tempBefore);
    // The held connection still reads the shipped Table_System row, so compaction did not disturb
    // it; it is then closed.
    if (setup == "inuse") {
        QCOMPARE(holder->value("select [ID] from Table_System").toString(), QStringLiteral("555"));
        holder.reset();
    }
    // With the limit gone, a second run must succeed: the dialog count stays at 1, no copy
    // remains, and the data still reads.
    if (setup == "limit") {
        // Nothing is left half done: the next start compacts as if nothing had happened.
        CompactJobDatabase(db, password);
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(!QFile::exists(dir.file("tempData.mdb")));
        QCOMPARE(jet::Connection::open(GetConnectionString())
                     .value("select [ID] from Table_System")
                     .toString(),
                 QStringLiteral("555"));
    }
    SetProgramFolder(QString());
}

// The folder is made read-and-enter only, so no new file such as tempData.mdb can be created in
// it. Compaction must report once, naming tempData.mdb, and leave the database unchanged and no
// copy behind.
void CompactionTest::folderWithoutWriteRight() {
    TempFolder dir;
    FakeDialogService dialogs;
    const QString folder = dir.file("locked");
    QVERIFY(QDir().mkpath(folder));
    const QString db = folder + "/QvBackupDatabase.mdb";
    qv::test::makeJobDatabase(db);
    const QByteArray before = qv::test::readAll(db);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        qv::test::WithoutPermissionOverride asUser;
        // Root ignores permission bits, so without an active guard the locked folder would not
        // refuse the copy. Write permission is given back before skipping.
        if (::geteuid() == 0 && !asUser.active()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("running as root and unable to give up the permission override");
        }
        CompactJobDatabase(db, "3846");
    }
    // Write permission is given back before any check, so a failing check does not leave the
    // folder locked.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown.first().text.contains("tempData.mdb"));
    QCOMPARE(dialogs.shown.first().title, QStringLiteral("Quorvel"));
    QCOMPARE(qv::test::readAll(db), before);
    QVERIFY(!QFile::exists(folder + "/tempData.mdb"));
}

// A compaction or password change that was killed leaves its copy; the database itself is whole
// (a copy only ever replaces it in one rename), so the next start removes the copy and compacts.
void CompactionTest::leftoversOfInterruptedRuns_data() {
    // Files written beside the database before compaction, each holding the first half of the
    // database's bytes.
    QTest::addColumn<QStringList>("leftovers");
    QTest::newRow("tempData.mdb") << QStringList{"tempData.mdb"};
    QTest::newRow("tempData.mdb and its journal")
        << QStringList{"tempData.mdb", "tempData.mdb-journal"};
    QTest::newRow("plain-text copy of an interrupted password removal")
        << QStringList{"QvBackupDatabase.mdb.rekey", "QvBackupDatabase.mdb.rekey-journal"};
}

// Sixty jobs are added and all above 序号 20 deleted, so there is space to reclaim. Compaction must
// remove every leftover without a message, shrink the file, and keep the 20 rows.
void CompactionTest::leftoversOfInterruptedRuns() {
    QFETCH(QStringList, leftovers);
    TempFolder dir;
    FakeDialogService dialogs;
    SetProgramFolder(dir.path());
    GetConnectionString();
    qv::test::makeJobDatabase(DatabasePath());
    {
        jet::Connection c = jet::Connection::open(GetConnectionString());
        addJobs(c, 60);
        c.execute("delete * from Table_Files where 序号>20");
    }
    const qint64 before = QFileInfo(DatabasePath()).size();
    // The first half of the file, e.g. 20480 bytes of a 40960-byte database, so each leftover is
    // an incomplete copy.
    const QByteArray half = qv::test::readAll(DatabasePath()).left(int(before / 2));
    for (const QString& name : leftovers)
        dir.write(name, half);

    CompactJobDatabase(DatabasePath(), DatabasePassword());

    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    // Hidden files are listed too, so no leftover can escape the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"QvBackupDatabase.mdb"}));
    QVERIFY(QFileInfo(DatabasePath()).size() < before);
    jet::Connection c = jet::Connection::open(GetConnectionString());
    QCOMPARE(c.value("select count(*) from Table_Files").toInt(), 20);
    SetProgramFolder(QString());
}

// Compaction rebuilds the file: every table, index and trigger comes back as it was, the
// triggers still act, and the numbering goes on after the highest 序号 ever given, even when
// that job was deleted.
void CompactionTest::keepsSchemaAndNumbering() {
    TempFolder dir;
    FakeDialogService dialogs;
    const QString db = dir.file("QvBackupDatabase.mdb");
    qv::test::makeJobDatabase(db);
    // Ordered by name, so the schema rows compare in a fixed order before and after.
    const QString schemaSql = "select type, name, tbl_name, sql from sqlite_master order by name";
    QStringList schema;
    {
        // Opens the file directly by path and password; this test does not set the program folder.
        jet::Connection c = jet::Connection::openFile(db, "3846");
        addJobs(c, 12);
        c.execute("delete * from Table_Files where 序号=12"); // the highest
        schema = rowsOf(c, schemaSql);
    }
    // These checks make sure the captured schema really holds the triggers and index that the
    // comparison after compaction relies on.
    QVERIFY(schema.join('\n').contains("trigger|Table_Files_whole_minutes_insert"));
    QVERIFY(schema.join('\n').contains("index|Table_Files_备份时间"));
    QVERIFY(schema.join('\n').contains("trigger|qv_nonempty_Table_System_密码_update"));

    CompactJobDatabase(db, "3846");
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));

    jet::Connection c = jet::Connection::openFile(db, "3846");
    QCOMPARE(rowsOf(c, schemaSql), schema);
    // The sequence keeps 12 although job 12 was deleted, so compaction must carry sqlite_sequence
    // over and not rebuild it from the remaining rows.
    QCOMPARE(c.value("select seq from sqlite_sequence where name='Table_Files'").toInt(), 12);
    c.execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
              "values('n','/s/n','n','/t/n',2.5,7)");
    QCOMPARE(rowsOf(c, "select 序号, 备份时间, 覆盖方式 from Table_Files where 文件名='n'"),
             QStringList{"13|2|True"}); // numbered after 12; rounded and yes/no by the triggers
    // Only 11 and 13 exist: the deleted number 12 is not given out again.
    QCOMPARE(rowsOf(c, "select 序号 from Table_Files where 序号>=11 order by 序号"),
             QStringList({"11", "13"}));
    // The update must throw jet::JetError; any other outcome leaves refused false.
    bool refused = false;
    try {
        c.execute("update Table_System set 密码='' where ID='555'");
    } catch (const jet::JetError&) {
        refused = true;
    }
    QVERIFY(refused); // layout 2.1's rule on 密码 still holds
    QCOMPARE(c.value("select count(*) from sqlite_master where type='index' and "
                     "name='Table_Files_备份时间'")
                 .toInt(),
             1);
}

// The compacted copy takes the database's place with the database's mode, owner and group; it
// was never readable by more people in between.
void CompactionTest::keepsModeAndOwner_data() {
    // File modes as octal integers, applied with chmod and compared with the mode bits from stat.
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only (0600)") << 0600;
    QTest::newRow("group may read (0640)") << 0640;
    QTest::newRow("everyone may read (0644)") << 0644;
    QTest::newRow("read-only for the owner too (0400)") << 0400;
}

void CompactionTest::keepsModeAndOwner() {
    QFETCH(int, mode);
    TempFolder dir;
    FakeDialogService dialogs;
    const QString db = dir.file("QvBackupDatabase.mdb");
    qv::test::makeJobDatabase(db);
    const QByteArray name = QFile::encodeName(db);
    // Run as root, the file is also handed to another user and group, so the test can see that the
    // owner survives the rename.
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    // The test itself writes rows below, which a non-root owner cannot do on a 0400 file.
    if (mode == 0400 && !root)
        QSKIP("the owner may not write a file of mode 0400");
    {
        jet::Connection c = jet::Connection::openFile(db, "3846");
        addJobs(c, 40);
        // Deleting every job after adding 40 leaves free space, so the file must shrink.
        c.execute("delete * from Table_Files");
    }
    const qint64 grown = QFileInfo(db).size();

    CompactJobDatabase(db, "3846");

    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QVERIFY(QFileInfo(db).size() < grown); // compacted
    struct stat st {};
    QCOMPARE(::stat(name.constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type bits.
    QCOMPARE(int(st.st_mode & 07777), mode);
    if (root) {
        QCOMPARE(int(st.st_uid), 65534);
        QCOMPARE(int(st.st_gid), 65534);
    } else {
        // Without root the owner must still be the user running the test.
        QCOMPARE(st.st_uid, ::geteuid());
    }
}

QTEST_MAIN(CompactionTest)
#include "test_compaction.moc"
