/*
 * Checks OptionDba against a fresh job database made in init for each test. Execute and
 * ExecuteValue show one exclamation box on failure and return false or 0. Records writes a result
 * as XML, which Rows, Fields, Value and ToArray read back. Records, Check and MaxId throw
 * DataError without showing anything, and the readers throw DataError on bad XML or out-of-range
 * indexes. Each test gets its own TempFolder, FakeDialogService and program folder; cleanup
 * empties the program folder before releasing them.
 */
#include "FakeDialogService.h"
#include "JobDatabaseFixture.h"
#include "TempFolder.h"
#include "backup/data/DataError.h"
#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "platform/jet/Connection.h"
#include "platform/jet/ConnectionText.h"

#include <QtTest>

#include <memory>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::TempFolder;

namespace {

// The prefix every Records result begins with.
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>");

// Returns the description of a DataError thrown by `action`, an empty string when nothing is
// thrown, and a placeholder when the description itself is empty. A non-empty result therefore
// always means a DataError was thrown; other exceptions pass through.
template <typename F> QString dataErrorOf(F action) {
    try {
        action();
    } catch (const DataError& e) {
        return e.description().isEmpty() ? QStringLiteral("(empty description)") : e.description();
    }
    return QString();
}

} // namespace

class OptionDbaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void connectionString();
    void executeRuns();
    void executeFailuresAreShown_data();
    void executeFailuresAreShown();
    void executeValue();
    void executeValueFailures_data();
    void executeValueFailures();
    void recordsOfAnEmptyResult();
    void recordsOfOneRow();
    void recordsRoundTripsEveryText_data();
    void recordsRoundTripsEveryText();
    void recordsWithAColumnNameThatIsNoXmlName();
    void recordsFailureReachesTheCaller();
    void maxId();
    void tosql();
    void toArray();
    void readersOnBadInput_data();
    void readersOnBadInput();

private:
    // The connection string for the program folder that init points at the test's database.
    QString cn() const { return GetConnectionString(); }
    std::unique_ptr<TempFolder> dir_;
    std::unique_ptr<FakeDialogService> dialogs_;
};

void OptionDbaTest::init() {
    dir_ = std::make_unique<TempFolder>();
    dialogs_ = std::make_unique<FakeDialogService>();
    SetProgramFolder(dir_->path());
    qv::test::makeJobDatabase(dir_->file("QvBackupDatabase.mdb"));
}

void OptionDbaTest::cleanup() {
    SetProgramFolder(QString());
    dialogs_.reset();
    dir_.reset();
}

// The connection string is built from the program folder and the default password "3846", and a
// second call gives the same text. With the folder emptied, the database is looked for in the
// application's own folder.
void OptionDbaTest::connectionString() {
    SetProgramFolder("/opt/Tools");
    const QString first = GetConnectionString();
    QCOMPARE(first, QStringLiteral("Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=/opt/Tools/"
                                   "QvBackupDatabase.mdb;Jet OLEDB:database Password=3846"));
    QCOMPARE(GetConnectionString(), first);
    QCOMPARE(DatabasePath(), QStringLiteral("/opt/Tools/QvBackupDatabase.mdb"));
    QCOMPARE(DatabasePassword(), QStringLiteral("3846"));
    SetProgramFolder(QString());
    GetConnectionString();
    QCOMPARE(DatabasePath(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/QvBackupDatabase.mdb"));
}

void OptionDbaTest::executeRuns() {
    OptionDba dba;
    QVERIFY(dba.Execute("update Table_System set [密码]='abc'", cn()));
    // A delete that matches no row still counts as success.
    QVERIFY(dba.Execute("delete * from Table_Files where 序号=12345", cn())); // no row: still true
    QVERIFY(dialogs_->shown.isEmpty());
    QCOMPARE(dba.ExecuteValue("select [密码] from Table_System where [ID]='555'", cn()).toString(),
             QStringLiteral("abc"));
}

void OptionDbaTest::executeFailuresAreShown_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // part of the shown text
    // An empty setup leaves the database as made; only the statement fails.
    QTest::newRow("statement the database rejects") << ""
                                                    << "update NoTable set a=1"
                                                    << "NoTable";
    QTest::newRow("empty password refused by layout 2.1")
        << ""
        << "update Table_System set [密码]=''" << QStringLiteral("零长度");
    QTest::newRow("missing database file") << "missing"
                                           << "delete * from Table_Files"
                                           << "找不到";
    QTest::newRow("wrong password") << "password"
                                    << "delete * from Table_Files"
                                    << "密码";
    QTest::newRow("not a database") << "random"
                                    << "delete * from Table_Files"
                                    << "数据库";
    QTest::newRow("truncated database") << "truncated"
                                        << "delete * from Table_Files"
                                        << "数据库";
    QTest::newRow("held by a writer") << "writer"
                                      << "delete * from Table_System"
                                      << "锁定";
}

// Each setup makes Execute fail: it must return false and show one exclamation box with an OK
// button, the expected title and the expected fragment. It must neither damage the file nor create
// a missing one.
void OptionDbaTest::executeFailuresAreShown() {
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const QString db = dir_->file("QvBackupDatabase.mdb");
    QString connection = cn();
    std::unique_ptr<jet::Connection> writer;
    if (setup == "missing") {
        QFile::remove(db);
    } else if (setup == "password") {
        // Same file, but a connection text with another password.
        connection = jet::ConnectionText::build(db, "1234");
    } else if (setup == "random") {
        QFile::remove(db);
        dir_->write("QvBackupDatabase.mdb", QByteArray(5000, 'r'));
    } else if (setup == "truncated") {
        const QByteArray whole = qv::test::readAll(db);
        QFile::remove(db);
        dir_->write("QvBackupDatabase.mdb", whole.left(whole.size() - 300));
    } else if (setup == "writer") {
        // A second connection holds a write transaction with an uncommitted insert, so the
        // statement under test cannot write. After the commit Table_System holds 2 rows, the
        // shipped one and the inserted one, which shows the failed delete removed nothing.
        writer = std::make_unique<jet::Connection>(jet::Connection::openFile(db, "3846"));
        writer->execute("begin immediate");
        writer->execute("insert into Table_System values('1','x')");
    }
    const QByteArray before = qv::test::readAll(db);

    OptionDba dba;
    QVERIFY(!dba.Execute(sql, connection));
    QCOMPARE(dialogs_->shown.size(), 1);
    const ui::MessageBoxRequest box = dialogs_->shown.first();
    QVERIFY2(box.text.contains(expected), qPrintable(box.text));
    QCOMPARE(box.title, QStringLiteral("错误提示"));
    QCOMPARE(box.icon, ui::MessageIcon::Exclamation);
    QCOMPARE(box.buttons, ui::MessageButtons::Ok);
    QCOMPARE(qv::test::readAll(db), before); // never damaged, never created
    QCOMPARE(QFile::exists(db), setup != "missing");
    if (writer) {
        writer->execute("commit");
        QCOMPARE(writer->value("select count(*) from Table_System").toInt(), 2);
    }
}

void OptionDbaTest::executeValue() {
    OptionDba dba;
    // max over an empty table yields a null QVariant and no message.
    const QVariant empty =
        dba.ExecuteValue("select max(备份时间) as 备份时间 from Table_Files", cn());
    QVERIFY(empty.isNull()); // NULL, not 0
    QVERIFY(dialogs_->shown.isEmpty());
    QVERIFY(
        dba.Execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                    "values('a','/a','b','/b',45,1)",
                    cn()));
    // A number comes back as qint64, and the 1 stored in 覆盖方式 comes back as the boolean true.
    QCOMPARE(dba.ExecuteValue("select max(备份时间) as 备份时间 from Table_Files", cn()),
             QVariant(qint64(45)));
    QCOMPARE(dba.ExecuteValue("select 覆盖方式 from Table_Files", cn()), QVariant(true));
}

void OptionDbaTest::executeValueFailures_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty result set") << "select * from Table_Files"
                                      << "EOF";
    QTest::newRow("rejected statement") << "select nothing from nowhere"
                                        << "nowhere";
}

void OptionDbaTest::executeValueFailures() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    OptionDba dba;
    // On failure ExecuteValue returns 0 and shows one box; for an empty result its text contains
    // "EOF".
    QCOMPARE(dba.ExecuteValue(sql, cn()), QVariant(0));
    QCOMPARE(dialogs_->shown.size(), 1);
    QVERIFY(dialogs_->shown.first().text.contains(expected));
    QCOMPARE(dialogs_->shown.first().title, QStringLiteral("错误提示"));
}

void OptionDbaTest::recordsOfAnEmptyResult() {
    OptionDba dba;
    QString xml;
    // An empty result still succeeds and gives a Root with no Record, so Rows and Fields are 0.
    // Check is true for the empty Table_Files and false for Table_System, which holds the shipped
    // row.
    QVERIFY(dba.Records(xml, "select * from Table_Files", cn()));
    QCOMPARE(xml, declaration + "<Root></Root>");
    QCOMPARE(dba.Rows(xml), 0);
    QCOMPARE(dba.Fields(xml), 0);
    QVERIFY(dba.Check("select * from Table_Files", cn()));
    QVERIFY(!dba.Check("select * from Table_System", cn()));
}

void OptionDbaTest::recordsOfOneRow() {
    OptionDba dba;
    QVERIFY(dba.Execute("create table T([ID] long, [Name] varchar(20), [Flag] bit, [Empty] text)",
                        cn()));
    QVERIFY(dba.Execute("insert into T values(7, 'abc', True, NULL)", cn()));
    QString xml;
    // Elements are named after the selected columns and follow the select order.
    QVERIFY(dba.Records(xml, "select ID, Name from T", cn()));
    QCOMPARE(xml, declaration + "<Root><Record><ID>7</ID><Name>abc</Name></Record></Root>");
    QVERIFY(dba.Records(xml, "select * from T", cn()));
    // A bit column reads "True" and a NULL gives an empty element.
    QCOMPARE(xml, declaration + "<Root><Record><ID>7</ID><Name>abc</Name><Flag>True</Flag>"
                                "<Empty></Empty></Record></Root>");
    QCOMPARE(dba.Rows(xml), 1);
    QCOMPARE(dba.Fields(xml), 4);
    QCOMPARE(dba.Value(xml, 0, 2), QStringLiteral("True"));
    QCOMPARE(dba.Value(xml, 0, 3), QString());
}

void OptionDbaTest::recordsRoundTripsEveryText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("markup characters") << "a<b>&c\"d'e";
    QTest::newRow("entity-looking text") << "&lt; &amp; &#13;";
    QTest::newRow("CJK characters") << QStringLiteral("备份文件（副本）・資料");
    QTest::newRow("line ends and tabs") << "one\r\ntwo\rthree\n\tfour";
    QTest::newRow("leading and trailing blanks") << "  padded  ";
    QTest::newRow("blanks only") << " \t\n ";
    QTest::newRow("CDATA end marker") << "]]> done";
}

// Quotes are doubled only to build the SQL literal. Records, Value and ToArray must then give back
// the stored text unchanged, whitespace, markup and entity-like text included.
void OptionDbaTest::recordsRoundTripsEveryText() {
    QFETCH(QString, text);
    OptionDba dba;
    QString value = text;
    value.replace("'", "''");
    QVERIFY(dba.Execute(
        "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) values('" +
            value + "','" + value + "','x','y',1,0)",
        cn()));
    QString xml;
    QVERIFY(dba.Records(xml, "select 文件名, 路径, 备份时间 from Table_Files", cn()));
    QCOMPARE(dba.Rows(xml), 1);
    QCOMPARE(dba.Fields(xml), 3);
    QCOMPARE(dba.Value(xml, 0, 0), text);
    QCOMPARE(dba.Value(xml, 0, 1), text);
    TextArray array;
    QVERIFY(dba.ToArray(array, xml));
    QCOMPARE(array[0][0], text);
    // The numeric 备份时间 of 1 comes back as the text "1".
    QCOMPARE(array[0][2], QStringLiteral("1"));
}

void OptionDbaTest::recordsWithAColumnNameThatIsNoXmlName() {
    OptionDba dba;
    QVERIFY(
        dba.Execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                    "values('a','/a','b','/b',30,1)",
                    cn()));
    QString xml;
    QVERIFY(dba.Records(xml, "select max(备份时间), count(*) from Table_Files", cn()));
    // Characters not allowed in an XML name become '_': "max(备份时间)" gives max_备份时间_, and
    // "count(*)" gives count___.
    QCOMPARE(xml, declaration +
                      "<Root><Record><max_备份时间_>30</max_备份时间_><count___>1</count___>"
                      "</Record></Root>");
    QCOMPARE(dba.Value(xml, 0, 0), QStringLiteral("30"));
    QCOMPARE(dba.Value(xml, 0, 1), QStringLiteral("1"));
}

void OptionDbaTest::recordsFailureReachesTheCaller() {
    OptionDba dba;
    // Records must leave its output argument alone when the query fails.
    QString xml = "untouched";
    QVERIFY(
        dataErrorOf([&] { dba.Records(xml, "select * from NoTable", cn()); }).contains("NoTable"));
    QCOMPARE(xml, QStringLiteral("untouched"));
    QVERIFY(!dataErrorOf([&] { dba.Check("select * from NoTable", cn()); }).isEmpty());
    QVERIFY(!dataErrorOf([&] { dba.MaxId("NoTable", cn()); }).isEmpty());
    QVERIFY(dialogs_->shown.isEmpty()); // these methods report nothing themselves
}

void OptionDbaTest::maxId() {
    OptionDba dba;
    QVERIFY(
        dba.Execute("create table backup_rjbb([ID] autoincrement(1,1) ,[bb] varchar(50))", cn()));
    // An empty table gives 0.
    QCOMPARE(dba.MaxId("backup_rjbb", cn()), 0);
    QVERIFY(dba.Execute("insert into backup_rjbb([bb]) values('2.1')", cn()));
    QVERIFY(dba.Execute("insert into backup_rjbb([bb]) values('2.2')", cn()));
    QCOMPARE(dba.MaxId("backup_rjbb", cn()), 2);
    // Table_System's text ID '555' is read as a number.
    QCOMPARE(dba.MaxId("Table_System", cn()), 555); // a text ID that reads as a number
    QVERIFY(dba.Execute("insert into backup_rjbb([ID],[bb]) values(32767,'x')", cn()));
    QCOMPARE(dba.MaxId("backup_rjbb", cn()), 32767);
    // 32767 is still returned, while 32768, just past the signed 16-bit range, makes MaxId throw
    // with an overflow message.
    QVERIFY(dba.Execute("insert into backup_rjbb([ID],[bb]) values(32768,'x')", cn()));
    QVERIFY(dataErrorOf([&] { dba.MaxId("backup_rjbb", cn()); }).contains(QStringLiteral("溢出")));
    QVERIFY(dba.Execute("insert into Table_System values('abc', NULL)", cn()));
    // A text ID that does not read as a number makes MaxId throw.
    QVERIFY(!dataErrorOf([&] { dba.MaxId("Table_System", cn()); }).isEmpty());
}

void OptionDbaTest::tosql() {
    OptionDba dba;
    QString text = "a'b<c>d";
    // Quotes are doubled and < and > become &lt and &gt without a semicolon; the argument is
    // changed in place and also returned.
    QCOMPARE(dba.Tosql(text), QStringLiteral("a''b&ltc&gtd"));
    QCOMPARE(text, QStringLiteral("a''b&ltc&gtd"));
}

void OptionDbaTest::toArray() {
    OptionDba dba;
    const QString xml = declaration + "<Root><Record><a>1</a><b>2</b><c>3</c></Record>"
                                      "<Record><a>4</a><b>5</b><c>6</c></Record></Root>";
    TextArray array;
    // The array has one more row and one more column than the XML: 2 records of 3 fields give 3
    // rows of 4 entries, each extra slot empty.
    QVERIFY(dba.ToArray(array, xml));
    QCOMPARE(array.size(), 3);
    for (const QStringList& row : array)
        QCOMPARE(row.size(), 4);
    QCOMPARE(array[0], QStringList({"1", "2", "3", ""}));
    QCOMPARE(array[1], QStringList({"4", "5", "6", ""}));
    QCOMPARE(array[2], QStringList({"", "", "", ""}));
    QVERIFY(dba.ToArray(array, declaration + "<Root></Root>"));
    // An empty Root still gives one row holding one empty string.
    QCOMPARE(array, TextArray({QStringList({""})}));
}

void OptionDbaTest::readersOnBadInput_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("field");
    QTest::newRow("text that does not parse")
        << "<Root><Record><a>1 & 2</a></Record></Root>" << 0 << 0;
    QTest::newRow("no Root element") << "<Other/>" << 0 << 0;
    QTest::newRow("record beyond the last") << "<Root><Record><a>1</a></Record></Root>" << 1 << 0;
    QTest::newRow("field beyond the last") << "<Root><Record><a>1</a></Record></Root>" << 0 << 1;
    QTest::newRow("negative index") << "<Root><Record><a>1</a></Record></Root>" << -1 << 0;
}

void OptionDbaTest::readersOnBadInput() {
    QFETCH(QString, xml);
    QFETCH(int, record);
    QFETCH(int, field);
    OptionDba dba;
    QVERIFY(!dataErrorOf([&] { dba.Value(xml, record, field); }).isEmpty());
    // Rows starting with "<Root>" parse and only their indexes are out of range, so just Value is
    // expected to throw for them; the others must make every reader throw.
    if (!xml.startsWith("<Root>")) {
        QVERIFY(!dataErrorOf([&] { dba.Rows(xml); }).isEmpty());
        QVERIFY(!dataErrorOf([&] { dba.Fields(xml); }).isEmpty());
        TextArray array;
        QVERIFY(!dataErrorOf([&] { dba.ToArray(array, xml); }).isEmpty());
    }
}

QTEST_MAIN(OptionDbaTest)
#include "test_optiondba.moc"
