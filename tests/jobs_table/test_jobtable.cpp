/*
 * Checks the SQL text JobTable builds and what it reads back from a real job database. init gives
 * each test function a fresh temporary folder as the program folder, builds an empty
 * QvBackupDatabase.mdb in it, records dialogs in a FakeDialogService and resets CurrentRecordId.
 * cleanup clears the program folder before the folder is deleted. Statements from JobTable's
 * static builders run through OptionDba::Execute on GetConnectionString, and JobTable::load brings
 * the rows back as strings, which the tests compare field by field.
 */
#include "FakeDialogService.h"
#include "TempFolder.h"
#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "backup/jobs/JobTable.h"
#include "tests/data/JobDatabaseFixture.h"

#include <QtTest>

#include <memory>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::TempFolder;

class JobTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void statementTexts_data();
    void statementTexts();
    void emptyTable();
    void insertUpdateDeleteKeepEveryText_data();
    void insertUpdateDeleteKeepEveryText();
    void listInNumberOrderWithGaps();
    void intervalStoredInWholeMinutes();
    void maxBackupTime();
    void loadFailures_data();
    void loadFailures();

private:
    // Builds an insert whose two paths are derived from name, for tests that care only about the
    // name, the interval and the overwrite flag.
    static QString add(const QString& name, double minutes, bool overwrite);
    std::unique_ptr<TempFolder> dir_;
    // Recreated by init for each test function, so every test starts with no recorded dialogs.
    std::unique_ptr<FakeDialogService> dialogs_;
};

void JobTableTest::init() {
    dir_ = std::make_unique<TempFolder>();
    dialogs_ = std::make_unique<FakeDialogService>();
    // The program folder is set to the new temporary folder before the database is made in it;
    // loadFailures removes that same file by name.
    SetProgramFolder(dir_->path());
    qv::test::makeJobDatabase(dir_->file("QvBackupDatabase.mdb"));
    // CurrentRecordId is shared state; resetting it keeps one test's value from reaching the next.
    CurrentRecordId = 0;
}

void JobTableTest::cleanup() {
    // Clears the program folder while the folder still exists, then drops the recorder and deletes
    // the folder.
    SetProgramFolder(QString());
    dialogs_.reset();
    dir_.reset();
}

QString JobTableTest::add(const QString& name, double minutes, bool overwrite) {
    return JobTable::insertSql(name, "/src/" + name, name, "/dst/" + name, minutes, overwrite);
}

// Exact texts: each quote in a value is doubled ('it''s'), the overwrite flag becomes 1 or 0, and
// the interval is written unrounded as 1.5 even though the stored value is whole minutes. number
// writes plain decimals, 1e6 as 1000000 and 0.0001 as 0.0001, never with an exponent.
void JobTableTest::statementTexts_data() {
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list") << JobTable::selectAllSql()
                          << QStringLiteral("select * from Table_Files order by 序号");
    QTest::newRow("largest interval")
        << JobTable::maxBackupTimeSql()
        << QStringLiteral("select max(备份时间) as 备份时间 from Table_Files");
    QTest::newRow("delete") << JobTable::deleteSql(12)
                            << QStringLiteral("delete * from Table_Files where 序号=12");
    QTest::newRow("select one") << JobTable::selectOneSql(3)
                                << QStringLiteral("select * from Table_Files where 序号=3");
    QTest::newRow("insert")
        << JobTable::insertSql("a.xls", "D:\\data\\a.xls", "a.xls", "E:\\bak\\a.xls", 30, true)
        << QStringLiteral(
               "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
               "values('a.xls','D:\\data\\a.xls','a.xls','E:\\bak\\a.xls',30,1)");
    QTest::newRow("insert doubles quotes, keeps the unrounded interval")
        << JobTable::insertSql("it's", "/a/it's", "b", "/b", 1.5, false)
        << QStringLiteral(
               "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
               "values('it''s','/a/it''s','b','/b',1.5,0)");
    QTest::newRow("update")
        << JobTable::updateSql("n'1", "/p", "m", "/q", 7, false, 42)
        << QStringLiteral(
               "update Table_Files set 文件名='n''1',路径='/p',备份文件名='m',备份路径='/q',"
               "备份时间=7,覆盖方式=0 where 序号=42");
    QTest::newRow("plain decimal numbers") << JobTable::number(0.0001) + " " + JobTable::number(1e6)
                                           << QStringLiteral("0.0001 1000000");
}

void JobTableTest::statementTexts() {
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void JobTableTest::emptyTable() {
    // load must empty a list that already holds a row, even when the table has no rows.
    JobList list{JobRow{"stale"}};
    QStringList headers;
    QVERIFY(JobTable::load(list, &headers));
    QVERIFY(list.isEmpty());
    // The headers are the table's own column names. defaultHeaders differs at ColInterval, where
    // it adds the unit.
    QCOMPARE(headers, QStringList({"序号", "文件名", "路径", "备份文件名", "备份路径", "备份时间",
                                   "覆盖方式"}));
    QCOMPARE(GetMaxBackupTime(), 0);
    QVERIFY(dialogs_->shown.isEmpty());
    QCOMPARE(JobTable::defaultHeaders().at(ColInterval), QStringLiteral("备份时间(分钟)"));
}

void JobTableTest::insertUpdateDeleteKeepEveryText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "O'Brien's file.txt";
    QTest::newRow("markup characters") << "a<b>&c.txt";
    QTest::newRow("CJK characters") << QStringLiteral("财务报表（二〇二六）.xls");
    QTest::newRow("all together") << QStringLiteral("'<&>'备份'");
}

void JobTableTest::insertUpdateDeleteKeepEveryText() {
    QFETCH(QString, text);
    OptionDba dba;
    const QString cn = GetConnectionString();
    QVERIFY(dba.Execute(
        JobTable::insertSql(text, "/src/" + text, text + "1", "/dst/" + text, 5, true), cn));
    JobList list;
    QVERIFY(JobTable::load(list));
    QCOMPARE(list.size(), 1);
    // The first row of a fresh table gets number 1. load shows the interval as "5" and the
    // overwrite flag as "True" or "False".
    QCOMPARE(list[0], JobRow({"1", text, "/src/" + text, text + "1", "/dst/" + text, "5", "True"}));

    QVERIFY(dba.Execute(
        JobTable::updateSql(text + "2", "/s2/" + text, text + "3", "/d2/" + text, 9, false, 1),
        cn));
    QVERIFY(JobTable::load(list));
    QCOMPARE(list[0],
             JobRow({"1", text + "2", "/s2/" + text, text + "3", "/d2/" + text, "9", "False"}));

    QVERIFY(dba.Execute(JobTable::deleteSql(1), cn));
    QVERIFY(JobTable::load(list));
    QVERIFY(list.isEmpty());
    QVERIFY(dialogs_->shown.isEmpty());
}

// Numbers keep counting after a delete: five inserts take 1 to 5, deleting 2 leaves a gap, and the
// next insert takes 6. load orders the rows by number.
void JobTableTest::listInNumberOrderWithGaps() {
    OptionDba dba;
    const QString cn = GetConnectionString();
    for (const char* name : {"a", "b", "c", "d"})
        QVERIFY(dba.Execute(add(name, 1, true), cn));
    QVERIFY(dba.Execute(add("a", 1, true), cn)); // the same source twice is allowed
    QVERIFY(dba.Execute(JobTable::deleteSql(2), cn));
    QVERIFY(dba.Execute(add("e", 1, false), cn));
    JobList list;
    QVERIFY(JobTable::load(list));
    QStringList numbers, names;
    for (const JobRow& row : list) {
        QCOMPARE(row.size(), int(JobColumnCount));
        numbers << row[ColNumber];
        names << row[ColFileName];
    }
    QCOMPARE(numbers, QStringList({"1", "3", "4", "5", "6"})); // numbers are never reused
    QCOMPARE(names, QStringList({"a", "c", "d", "a", "e"}));
}

// 1.5 and 2.5 both store as 2 and 0.6 as 1, so a half goes to the even neighbour and other
// fractions go to the nearest whole minute.
void JobTableTest::intervalStoredInWholeMinutes() {
    OptionDba dba;
    const QString cn = GetConnectionString();
    QVERIFY(dba.Execute(add("half up", 1.5, true), cn));
    QVERIFY(dba.Execute(add("half down", 2.5, true), cn));
    QVERIFY(dba.Execute(add("fraction", 0.6, true), cn));
    JobList list;
    QVERIFY(JobTable::load(list));
    QCOMPARE(list[0][ColInterval], QStringLiteral("2"));
    QCOMPARE(list[1][ColInterval], QStringLiteral("2"));
    QCOMPARE(list[2][ColInterval], QStringLiteral("1"));
}

void JobTableTest::maxBackupTime() {
    OptionDba dba;
    const QString cn = GetConnectionString();
    QVERIFY(dba.Execute(add("a", 30, true), cn));
    QVERIFY(dba.Execute(add("b", 120, false), cn));
    QVERIFY(dba.Execute(add("c", 5, true), cn));
    // GetMaxBackupTime returns the largest of the intervals 30, 120 and 5.
    QCOMPARE(GetMaxBackupTime(), 120);
    QVERIFY(dialogs_->shown.isEmpty());
}

void JobTableTest::loadFailures_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table missing") << "drop"
                                   << "Table_Files";
    QTest::newRow("database missing") << "missing" << QStringLiteral("找不到");
}

// load itself shows nothing: it returns the reason in error and leaves the list empty.
// GetMaxBackupTime then returns 0 and shows exactly one dialog carrying the same reason. The final
// file check shows that neither call recreated a removed database.
void JobTableTest::loadFailures() {
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    if (setup == "drop")
        QVERIFY(OptionDba().Execute("drop table Table_Files", GetConnectionString()));
    else
        QVERIFY(QFile::remove(dir_->file("QvBackupDatabase.mdb")));
    JobList list{JobRow{"stale"}};
    QString error;
    QVERIFY(!JobTable::load(list, nullptr, &error));
    QVERIFY(list.isEmpty());
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(dialogs_->shown.isEmpty()); // the caller shows it

    QCOMPARE(GetMaxBackupTime(), 0); // reported by the query object
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.first().title, QStringLiteral("错误提示"));
    QVERIFY(dialogs_->shown.first().text.contains(expected));
    QCOMPARE(QFile::exists(dir_->file("QvBackupDatabase.mdb")), setup != "missing");
}

QTEST_MAIN(JobTableTest)
#include "test_jobtable.moc"
