// The job database reached from program folders whose paths hold what people put in folder
// names: the connection text must name exactly that folder's database.
#include "FakeDialogService.h"
#include "JobDatabaseFixture.h"
#include "TempFolder.h"
#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"

#include <QDir>
#include <QtTest>

using namespace qv;

class ProgramFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every data row, so the program folder set by one row does not carry into the next
    // row or test.
    void cleanup() { SetProgramFolder(QString()); }
    void jobDatabaseReached_data();
    void jobDatabaseReached();
};

void ProgramFolderTest::jobDatabaseReached_data() {
    QTest::addColumn<QString>("folder"); // below a temporary folder
    // classicText says whether the connection text must hold the path verbatim as "Data
    // Source=<path>;". The first five rows put a semicolon or double quote in the name and expect
    // that form to be absent; the last two hold neither and expect it.
    QTest::addColumn<bool>("classicText");
    QTest::newRow("semicolon") << "备份;旧" << false;
    QTest::newRow("ends with a semicolon") << "old;" << false;
    QTest::newRow("double quotes") << "say \"hi\"" << false;
    QTest::newRow("quote then semicolon") << "a\";b" << false;
    QTest::newRow("a password clause in the name")
        << ";Jet OLEDB:database Password=1;Data Source=x" << false;
    QTest::newRow("blanks and CJK") << " 定时 备份 " << true;
    QTest::newRow("apostrophe, equals sign, dots") << "it's=v1.2" << true;
}

void ProgramFolderTest::jobDatabaseReached() {
    QFETCH(QString, folder);
    QFETCH(bool, classicText);
    qv::test::TempFolder temp;
    // The name is taken as one path component; no row holds a '/', so mkpath makes a single folder
    // below the temporary one.
    const QString program = temp.path() + "/" + folder;
    QVERIFY(QDir().mkpath(program));
    const QString database = program + "/QvBackupDatabase.mdb";
    qv::test::makeJobDatabase(database);
    SetProgramFolder(program);
    qv::test::FakeDialogService dialogs;

    const QString cn = GetConnectionString();
    QCOMPARE(DatabasePath(), database);
    QCOMPARE(cn.contains("Data Source=" + database + ";"), classicText);

    OptionDba dba;
    QVERIFY(
        dba.Execute("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                    "values('a','/s/a','a','/t/a',1,1)",
                    GetConnectionString()));
    // Compaction rewrites the file; the count and the row read back afterwards show the same
    // database is still reached.
    CompactJobDatabase(DatabasePath(), DatabasePassword());
    QCOMPARE(dba.ExecuteValue("select count(*) from Table_Files", GetConnectionString()).toInt(),
             1);
    QString xml;
    QVERIFY(dba.Records(xml, "select 路径 from Table_Files", GetConnectionString()));
    QCOMPARE(dba.Value(xml, 0, 0), QStringLiteral("/s/a"));
    QVERIFY(dba.Execute("delete * from Table_Files", GetConnectionString()));
    QCOMPARE(dba.ExecuteValue("select count(*) from Table_Files", GetConnectionString()).toInt(),
             0);
    // No dialog may be shown at any point in the row.
    QCOMPARE(dialogs.texts(), QStringList());
    // Only the database may remain in the program folder, so compaction left no copy or journal
    // beside it.
    QCOMPARE(QDir(program).entryList(QDir::Files | QDir::Hidden),
             QStringList{"QvBackupDatabase.mdb"});
    // Nothing was made beside the folder (a cut-off path would name another file).
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{folder.section('/', 0, 0)});
}

QTEST_MAIN(ProgramFolderTest)
#include "test_programfolder.moc"
