/*
 * Drives the add and modify job editors through their buttons against a fresh database.
 * FakeDialogService records each message shown and answers each file dialog from a queue. The
 * first click on Command1 takes the first queued path as the source file, and Command2 takes the
 * next one as the backup path. Command3 confirms and Command4 cancels. Each test checks the
 * fields, the message texts, titles and icons, the exact SQL from BuildStatement, and the rows
 * that end up in Table_Files. The globals CurrentRecordId and ExitingFlag link the editors to the
 * test: frm_Modify loads the job whose number is in CurrentRecordId.
 */
#include "FakeDialogService.h"
#include "ProgramFolder.h"
#include "WindowTestUtil.h"
#include "backup/jobs/JobTable.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Add.h"
#include "backup/ui/frm_Main.h"
#include "backup/ui/frm_Modify.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::ProgramFolder;
using qv::ui::FileDialogRequest;
using qv::ui::MessageIcon;

namespace {

// The named button must exist, because the lookup result is used without a null check.
void click(QWidget* window, const char* name) {
    window->findChild<QPushButton*>(name)->click();
}

} // namespace

class JobEditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addWindowOpensEmpty();
    void interval_data();
    void interval();
    void insertStatementIsExact();
    void quotesInPathsStoredAndReadBack();
    void openDialogFilter();
    void backupFilterFollowsSourceExtension_data();
    void backupFilterFollowsSourceExtension();
    void cancellingOpenDialog_data();
    void cancellingOpenDialog();
    void missingPathsAreNamedInOrder();
    void modifyLoadsAndWritesBackUnchanged();
    void modifyOfVanishedNumberIsRefused();
    void cancelWritesNothing();
};

// These globals carry over between tests, so each test starts with both set to zero.
void JobEditorTest::init() {
    ExitingFlag = 0;
    CurrentRecordId = 0;
}

void JobEditorTest::cleanup() {
    // ExitingFlag is 10 only while the leftover windows are destroyed. It is then reset to 0, the
    // same value init sets.
    ExitingFlag = 10;
    qv::test::closeAllWindows();
    ExitingFlag = 0;
}

void JobEditorTest::addWindowOpensEmpty() {
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Add editor;
    QCOMPARE(editor.windowTitle(), QString("添加备份信息"));
    const QStringList labels = {"序号：",         "指定需要备份的文件：", "需要备份的文件名称：",
                                "指定备份路径：", "备份文件名：",         "最小备份时间间隔：",
                                "覆盖方式："};
    for (int i = 0; i <= 6; ++i)
        QCOMPARE(editor.Lbl(i)->text(), labels[i]);
    QCOMPARE(editor.findChild<QLabel*>("MinLbl")->text(), QString("分钟"));
    for (int i = 0; i <= 5; ++i) {
        QVERIFY(editor.Txt(i)->text().isEmpty());
        // Txt(0) to Txt(4) are filled only from dialogs or the loaded record, so they are
        // read-only. Only the interval field, Txt(5), accepts typing, and it takes at most four
        // characters.
        QCOMPARE(editor.Txt(i)->isReadOnly(), i <= 4);
    }
    // In the add window the number field Txt(0) stays hidden, while the modify window shows it.
    QVERIFY(editor.Txt(0)->isHidden());
    QCOMPARE(editor.Txt(5)->maxLength(), 4);
    // Option2, do not overwrite, is the default choice.
    QVERIFY(editor.findChild<QRadioButton*>("Option2")->isChecked());
    QCOMPARE(editor.findChild<QRadioButton*>("Option1")->text(), QString("覆盖旧文件"));
    QCOMPARE(editor.findChild<QRadioButton*>("Option2")->text(), QString("不覆盖旧文件"));
    // Command2, which picks the backup path, stays disabled until a source file is chosen.
    QVERIFY(!editor.findChild<QPushButton*>("Command2")->isEnabled());
    QCOMPARE(editor.findChild<QPushButton*>("Command3")->text(), QString("确定"));
    QCOMPARE(editor.findChild<QPushButton*>("Command4")->text(), QString("取消"));
    QVERIFY(fake.shown.isEmpty());
}

// A row with an empty "written" column is refused. An accepted interval appears in the statement
// as ReadLeadingNumber read it, for example "1.5", while the whole-minute column stores 2. The
// value "0.5" rounds half to even to 0 and is refused like "0", and "9e99" does not fit a 32-bit
// integer.
void JobEditorTest::interval_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // in the statement; empty: refused
    QTest::addColumn<int>("stored");      // what the whole-minute column keeps
    QTest::newRow("whole minutes") << "30"
                                   << "30" << 30;
    QTest::newRow("letters after digits") << "12ab"
                                          << "12" << 12;
    QTest::newRow("decimal written unrounded") << "1.5"
                                               << "1.5" << 2;
    QTest::newRow("half rounds to even zero") << "0.5"
                                              << "" << 0;
    QTest::newRow("0.6 rounds to 1") << "0.6"
                                     << "0.6" << 1;
    QTest::newRow("blank between digits") << "1 5"
                                          << "15" << 15;
    QTest::newRow("empty") << ""
                           << "" << 0;
    QTest::newRow("letters") << "abc"
                             << "" << 0;
    QTest::newRow("negative") << "-5"
                              << "" << 0;
    QTest::newRow("zero") << "0"
                          << "" << 0;
    QTest::newRow("too large for a whole number") << "9e99"
                                                  << "" << 0;
    QTest::newRow("hexadecimal") << "&H10"
                                 << "16" << 16;
    QTest::newRow("leading zeros") << "007"
                                   << "7" << 7;
}

void JobEditorTest::interval() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(int, stored);
    ProgramFolder folder;
    FakeDialogService fake;
    fake.fileAnswers << "/d/a.xls"
                     << "/e/a.xls";
    // The two queued answers serve the Command1 and Command2 clicks that follow.
    auto* editor = frm_Add::ShowModal(nullptr);
    click(editor, "Command1");
    click(editor, "Command2");
    editor->Txt(5)->setText(typed);
    // The statement is checked only for accepted input, because building one from a refused
    // interval has no expected form.
    if (!written.isEmpty())
        QVERIFY(editor->BuildStatement().endsWith("'/e/a.xls'," + written + ",0)"));
    click(editor, "Command3");

    // On refusal the editor empties the interval field, stays open, shows one exclamation message
    // and writes no row.
    if (written.isEmpty()) {
        QCOMPARE(fake.texts(), QStringList({"请输入数值型数据！"}));
        QCOMPARE(fake.shown[0].title, QString("输入错误"));
        QCOMPARE(fake.shown[0].icon, MessageIcon::Exclamation);
        QVERIFY(editor->Txt(5)->text().isEmpty());
        QVERIFY(editor->isVisible());
        QCOMPARE(folder.jobCount(), 0);
    } else {
        QCOMPARE(fake.texts(), QStringList({"添加成功！"}));
        QCOMPARE(fake.shown[0].title, QString("提示"));
        QCOMPARE(fake.shown[0].icon, MessageIcon::Information);
        QCOMPARE(folder.jobCount(), 1);
        QCOMPARE(folder.value("select 备份时间 from Table_Files").toInt(), stored);
    }
}

void JobEditorTest::insertStatementIsExact() {
    ProgramFolder folder;
    FakeDialogService fake;
    fake.fileAnswers << "/data/a.xls"
                     << "/bak/a.xls";
    // With source /data/a.xls and backup /bak/a.xls, both file names come from the text after the
    // last "/", and Option1 gives 覆盖方式 1.
    frm_Add editor;
    click(&editor, "Command1");
    click(&editor, "Command2");
    editor.Txt(5)->setText("30");
    editor.findChild<QRadioButton*>("Option1")->setChecked(true);
    QCOMPARE(editor.BuildStatement(),
             QString("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                     "values('a.xls','/data/a.xls','a.xls','/bak/a.xls',30,1)"));
    // SaveInfo reports success and the row really holds overwrite true.
    QVERIFY(editor.SaveInfo());
    QCOMPARE(folder.value("select 覆盖方式 from Table_Files").toBool(), true);
}

// Single quotes in both paths must survive the insert and come back unchanged when frm_Modify
// loads the row.
void JobEditorTest::quotesInPathsStoredAndReadBack() {
    ProgramFolder folder;
    FakeDialogService fake;
    fake.fileAnswers << "/d/it's/a.xls"
                     << "/e/o'neil's.xls";
    frm_Add add;
    click(&add, "Command1");
    click(&add, "Command2");
    add.Txt(5)->setText("5");
    click(&add, "Command3");
    QCOMPARE(fake.texts(), QStringList({"添加成功！"}));

    // CurrentRecordId must be set before frm_Modify is built, since that is where it loads the
    // job.
    CurrentRecordId = folder.value("select max(序号) from Table_Files").toInt();
    frm_Modify modify;
    QCOMPARE(modify.Txt(1)->text(), QString("/d/it's/a.xls"));
    QCOMPARE(modify.Txt(3)->text(), QString("/e/o'neil's.xls"));
    QCOMPARE(modify.Txt(4)->text(), QString("o'neil's.xls"));
}

void JobEditorTest::openDialogFilter() {
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Add editor;
    click(&editor, "Command1");
    QCOMPARE(fake.fileRequests.size(), 1);
    QCOMPARE(fake.fileRequests[0].kind, FileDialogRequest::Open);
    QVERIFY(fake.fileRequests[0].fileName.isEmpty());
    // The first entry, every file, also matches names without a dot.
    QCOMPARE(fake.fileRequests[0].filter,
             QString("所有文件(*.*) (*);;Excel文件(*.xls) (*.xls);;Word文件(*.doc) (*.doc);;"
                     "Access文件(*.mdb) (*.mdb);;Txt文件(*.txt) (*.txt)"));
}

// The save dialog's filter uses only the source's last extension. A name with no dot gives "*.*
// (*)", even when a folder above it has a dot in its name.
void JobEditorTest::backupFilterFollowsSourceExtension_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("filter");
    QTest::newRow("last extension only") << "/d/archive.tar.gz"
                                         << "*.gz (*.gz)";
    QTest::newRow("no extension") << "/d/README"
                                  << "*.* (*)";
    QTest::newRow("dot only in a folder name") << "/d/old.files/README"
                                               << "*.* (*)";
}

void JobEditorTest::backupFilterFollowsSourceExtension() {
    QFETCH(QString, source);
    QFETCH(QString, filter);
    ProgramFolder folder;
    FakeDialogService fake;
    fake.fileAnswers << source << "/e/copy";
    frm_Add editor;
    click(&editor, "Command1");
    // The source name field gets the text after the last "/" of the chosen path.
    QCOMPARE(editor.Txt(2)->text(), source.mid(source.lastIndexOf('/') + 1));
    click(&editor, "Command2");
    QCOMPARE(fake.fileRequests.size(), 2);
    QCOMPARE(fake.fileRequests[1].kind, FileDialogRequest::Save);
    QCOMPARE(fake.fileRequests[1].filter, filter);
    QCOMPARE(editor.Txt(3)->text(), QString("/e/copy"));
    // The backup name field is taken from the save answer the same way.
    QCOMPARE(editor.Txt(4)->text(), QString("copy"));
}

void JobEditorTest::cancellingOpenDialog_data() {
    QTest::addColumn<bool>("modify");
    QTest::newRow("add") << false;
    QTest::newRow("modify also empties the backup fields") << true;
}

void JobEditorTest::cancellingOpenDialog() {
    QFETCH(bool, modify);
    ProgramFolder folder;
    // The job is added so that the modify editor has a record to load. CurrentRecordId is set
    // before either editor is built.
    CurrentRecordId = folder.addJob("a.xls", "/d/a.xls", "b.xls", "/e/b.xls", "30", false);
    FakeDialogService fake;
    std::unique_ptr<JobEditor> editor;
    if (modify)
        editor = std::make_unique<frm_Modify>();
    else
        editor = std::make_unique<frm_Add>();
    fake.fileAnswers << "/d/x.txt"
                     << "/e/y.txt";
    click(editor.get(), "Command1");
    click(editor.get(), "Command2");
    QVERIFY(editor->findChild<QPushButton*>("Command2")->isEnabled());

    // The queue is empty now, so the fake answers this open dialog as cancelled.
    click(editor.get(), "Command1"); // cancelled: no answer queued

    // A cancelled open empties the source fields and disables Command2 again. Only the modify
    // editor also empties the backup path and name.
    QVERIFY(editor->Txt(1)->text().isEmpty());
    QVERIFY(editor->Txt(2)->text().isEmpty());
    QVERIFY(!editor->findChild<QPushButton*>("Command2")->isEnabled());
    QCOMPARE(editor->Txt(3)->text().isEmpty(), modify);
    QCOMPARE(editor->Txt(4)->text().isEmpty(), modify);
    QVERIFY(fake.shown.isEmpty());
}

void JobEditorTest::missingPathsAreNamedInOrder() {
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Add editor;
    // The interval "x" is invalid, yet the first message names the missing source file. This shows
    // the paths are checked before the interval.
    editor.Txt(5)->setText("x");
    click(&editor, "Command3");
    QCOMPARE(fake.texts(), QStringList({"请指定需要备份的文件！"}));
    // The missing-path messages use the program name as title and show no icon, unlike the
    // interval message.
    QCOMPARE(fake.shown[0].title, QString("Quorvel"));
    QCOMPARE(fake.shown[0].icon, MessageIcon::NoIcon);

    // The fake's recorded messages are cleared so the next check sees only new ones, and one
    // source answer is queued.
    fake.clear();
    fake.fileAnswers << "/d/a.xls";
    click(&editor, "Command1");
    click(&editor, "Command3");
    QCOMPARE(fake.texts(), QStringList({"请指定备份路径！"}));
    // A missing backup path is reported next, and still no row is written.
    QCOMPARE(folder.jobCount(), 0);
}

void JobEditorTest::modifyLoadsAndWritesBackUnchanged() {
    ProgramFolder folder;
    // Two jobs are added so that the update must hit only the chosen 序号.
    const int number = folder.addJob("a.xls", "/d/a.xls", "b.xls", "/e/b.xls", "30", true);
    folder.addJob("c.doc", "/d/c.doc", "c.doc", "/e/c.doc", "7", false);
    FakeDialogService fake;
    frm_Main main;
    CurrentRecordId = number;
    auto* editor = frm_Modify::ShowModal(&main);

    // ShowModal consumes CurrentRecordId by resetting it to 0 once the record is loaded.
    QCOMPARE(CurrentRecordId, 0);
    QCOMPARE(editor->windowTitle(), QString("修改备份信息"));
    QVERIFY(editor->Txt(0)->isVisible());
    QVERIFY(editor->Txt(0)->isReadOnly());
    // Txt(2) shows the name from the source path, "a.xls", which matches the stored 文件名.
    const QStringList loaded = {
        QString::number(number), "/d/a.xls", "a.xls", "/e/b.xls", "b.xls", "30"};
    for (int i = 0; i <= 5; ++i)
        QCOMPARE(editor->Txt(i)->text(), loaded[i]);
    QVERIFY(editor->findChild<QRadioButton*>("Option1")->isChecked());
    // Command2 stays disabled after loading, even though a source path is present.
    QVERIFY(!editor->findChild<QPushButton*>("Command2")->isEnabled());
    QCOMPARE(editor->BuildStatement(),
             QString("update Table_Files set 文件名='a.xls',路径='/d/a.xls',备份文件名='b.xls',"
                     "备份路径='/e/b.xls',备份时间=30,覆盖方式=1 where 序号=%1")
                 .arg(number));

    editor->Txt(5)->setText("45");
    click(editor, "Command3");

    QCOMPARE(fake.texts(), QStringList({"修改成功！"}));
    // Only the interval changed; the path is read back to prove the other columns were rewritten
    // unchanged.
    QCOMPARE(folder.value("select 备份时间 from Table_Files where 序号=" + QString::number(number))
                 .toInt(),
             45);
    QCOMPARE(folder.value("select 路径 from Table_Files where 序号=" + QString::number(number))
                 .toString(),
             QString("/d/a.xls"));
    // After the save, the main window's grid shows the new interval in column 5 of the first job's
    // row.
    auto* view = main.findChild<QTableView*>("MSHFlexGrid1");
    QCOMPARE(view->model()->index(0, 5).data().toString(), QString("45"));
}

void JobEditorTest::modifyOfVanishedNumberIsRefused() {
    ProgramFolder folder;
    const int number = folder.addJob("a.xls", "/d/a.xls", "b.xls", "/e/b.xls", "30", true);
    // The job is deleted before the editor opens, so the number no longer exists when frm_Modify
    // loads it.
    folder.exec("delete * from Table_Files");
    FakeDialogService fake;
    CurrentRecordId = number;
    frm_Modify editor;

    // Loading the missing record shows a single error, leaves every field empty and keeps the
    // default Option2.
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown[0].title, QString("错误提示"));
    for (int i = 0; i <= 5; ++i)
        QVERIFY(editor.Txt(i)->text().isEmpty());
    QVERIFY(editor.findChild<QRadioButton*>("Option2")->isChecked());

    // Even with new files and an interval, the confirm must not claim a change.
    fake.clear();
    fake.fileAnswers << "/d/x.txt"
                     << "/e/x.txt";
    click(&editor, "Command1");
    click(&editor, "Command2");
    editor.Txt(5)->setText("5");
    // Confirming must not claim success and must not insert a row in place of the missing one.
    // Exactly one exclamation message appears.
    click(&editor, "Command3");
    QVERIFY(!fake.texts().contains("修改成功！"));
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(folder.jobCount(), 0);
}

void JobEditorTest::cancelWritesNothing() {
    ProgramFolder folder;
    FakeDialogService fake;
    fake.fileAnswers << "/d/a.xls"
                     << "/e/a.xls";
    auto* editor = frm_Add::ShowModal(nullptr);
    QPointer<frm_Add> guard(editor);
    click(editor, "Command1");
    click(editor, "Command2");
    editor->Txt(5)->setText("5");
    // Escape is sent as a key click and must leave the dialog open.
    QTest::keyClick(editor, Qt::Key_Escape); // neither confirms nor cancels
    QVERIFY(editor->isVisible());
    click(editor, "Command4");
    // Command4 closes the editor and its deletion is posted. Running the DeferredDelete events
    // proves the window is freed and nothing was saved.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QCOMPARE(folder.jobCount(), 0);
    QVERIFY(fake.shown.isEmpty());
}

QTEST_MAIN(JobEditorTest)
#include "test_jobeditor.moc"
