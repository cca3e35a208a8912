/*
 * Exercises the main window frm_Main: its controls and captions, and the job grid loaded from
 * Table_Files. It also covers the run, add, modify, delete and exit buttons, the timer and the
 * scheduler's wrap ticks, the backup queue, the menus and Qt's translated standard buttons. Tests
 * seed jobs with ProgramFolder::addJob and put FakeDialogService in place of message boxes and
 * file pickers, whose replies are queued in answers and fileAnswers. They then click buttons by
 * object name and inspect the grid model, the database, copied files, ExitingFlag and
 * CurrentRecordId. cleanup removes the end handler, help file and notification-icon query, so
 * hooks set by one test do not reach the next.
 */
#include "FakeDialogService.h"
#include "ProgramFolder.h"
#include "WindowTestUtil.h"
#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/JobTable.h"
#include "backup/jobs/Scheduler.h"
#include "backup/ui/QtTranslations.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_About.h"
#include "backup/ui/frm_Add.h"
#include "backup/ui/frm_Help.h"
#include "backup/ui/frm_Main.h"
#include "backup/ui/frm_Modify.h"
#include "backup/ui/frm_pwdModify.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace qv;
using qv::test::FakeDialogService;
using qv::test::openWindow;
using qv::test::ProgramFolder;
using qv::ui::MessageIcon;
using qv::ui::ResultNo;

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndCaptions();
    void emptyTableButtons_data();
    void emptyTableButtons();
    void listShowsJobsAndRunsTimer();
    void deleteAsksThenRemoves();
    void deletingLastJobStopsTimer();
    void answeringNoChangesNothing_data();
    void answeringNoChangesNothing();
    void runByHandCopiesTheJob();
    void runRefusesJobWithEmptyCell();
    void runOfAJobUnderWayIsRefused();
    void closingHidesUnlessExiting();
    void addRecomputesWrapTicks();
    void modifyByDoubleClickLoadsCurrentRow();
    void menusOpenTheirWindows();
    void listThatCannotLoadIsReported();
    void tabLeavesTheList();
    void selectionStaysOnItsJobAfterReload_data();
    void selectionStaysOnItsJobAfterReload();
    void exitProgramEntryOnlyWithoutIcon_data();
    void exitProgramEntryOnlyWithoutIcon();
    void standardButtonsSpeakChinese();

private:
    // Returns null when no button has that name; controlsAndCaptions guards this with QVERIFY2.
    QPushButton* button(frm_Main& main, const char* name) {
        return main.findChild<QPushButton*>(name);
    }
    QTableView* grid(frm_Main& main) { return main.findChild<QTableView*>("MSHFlexGrid1"); }
};

void MainWindowTest::init() {
    ExitingFlag = 0;
    // Delete and run by hand set this to the chosen job's number, so each test starts from 0 to
    // see whether it changed.
    CurrentRecordId = 0;
    // Every test starts with an end handler that does nothing; exitProgramEntryOnlyWithoutIcon
    // installs a counting one to see it called.
    SetProgramEndHandler([] {});
}

void MainWindowTest::cleanup() {
    ExitingFlag = 10;
    qv::test::closeAllWindows();
    ExitingFlag = 0;
    SetProgramEndHandler({});
    SetHelpFile({});
    SetNotificationIconQuery({});
}

void MainWindowTest::controlsAndCaptions() {
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Main main;
    QCOMPARE(main.objectName(), QString("frm_Main"));
    QCOMPARE(main.windowTitle(), QString("Quorvel"));
    QCOMPARE(main.findChild<QLabel*>("Label1")->text(), QString("备份信息列表："));
    const char* names[] = {"Command5", "Command1", "Command2", "Command3", "Command4"};
    const QStringList captions = {"手动执行备份", "添加备份信息", "修改备份信息", "删除备份信息",
                                  "退出"};
    // Shown so that layout gives the buttons, grid and frame real geometry to compare.
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    int lastX = -1;
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = button(main, names[i]);
        QVERIFY2(b, names[i]);
        QCOMPARE(b->text(), captions[i]);
        // The five buttons must lie in one row below the grid, left to right in the order of
        // names.
        QVERIFY(b->x() > lastX); // one row, in this order
        QVERIFY(b->y() > grid(main)->y());
        lastX = b->x();
    }
    auto* frame = main.findChild<QFrame*>("Frame1");
    // The progress frame stays hidden until a copy runs.
    QVERIFY(frame && !frame->isVisible());
    QCOMPARE(frame->findChild<QLabel*>("lblG")->text(), QString("正在备份。。。"));
    auto* bar = frame->findChild<QProgressBar*>("ProgressBar1");
    QVERIFY(bar && bar->minimum() == 0 && bar->maximum() == 100);
    // Shown during a copy, it lies across the middle of the grid.
    frame->show();
    const QRect gridArea = grid(main)->geometry();
    QVERIFY(gridArea.contains(frame->geometry()));
    QVERIFY(qAbs(frame->geometry().center().y() - gridArea.center().y()) <= 1);
    QVERIFY(frame->width() > gridArea.width() / 2);
    frame->hide();
    QVERIFY(main.findChild<QTimer*>("Timer1") == main.Timer1);
    QCOMPARE(main.findChild<QAction*>("ModifySecrt")->text(), QString("修改密码"));
    QCOMPARE(main.findChild<QMenu*>("Help")->title(), QString("帮助"));
    QCOMPARE(main.findChild<QAction*>("Help_About")->text(), QString("关于"));
    auto* how = main.findChild<QAction*>("Help_How");
    QCOMPARE(how->text(), QString("如何使用"));
    QCOMPARE(how->shortcut(), QKeySequence(Qt::Key_F1));
    // Coloured at load: the window, its transparent label, its grid's selection.
    QCOMPARE(main.palette().color(QPalette::Window), QColor(240, 252, 255));
    // Alpha 0 means the label's background is transparent.
    QCOMPARE(main.findChild<QLabel*>("Label1")->palette().color(QPalette::Window).alpha(), 0);
    QCOMPARE(grid(main)->palette().color(QPalette::Highlight), QColor(48, 162, 234));
    QVERIFY(fake.shown.isEmpty());
}

// With no jobs, each of the three buttons must show its own information message and open no
// editor.
void MainWindowTest::emptyTableButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("modify") << "Command2"
                            << "当前没有备份信息，请先添加备份信息！";
    QTest::newRow("delete") << "Command3"
                            << "当前没有备份信息，无法执行删除操作！";
    QTest::newRow("run") << "Command5"
                         << "当前没有需要进行备份的数据，请先添加备份信息！";
}

void MainWindowTest::emptyTableButtons() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Main main;
    QVERIFY(!main.Timer1->isActive());
    // An empty table still shows one blank row, with a column 5 header that differs from the one
    // used when jobs exist. Emptiness is therefore read from JobList, which reports 0 rows, not
    // from the model.
    QCOMPARE(grid(main)->model()->rowCount(), 1); // headers and one blank row
    QCOMPARE(grid(main)->model()->headerData(5, Qt::Horizontal).toString(),
             QString("备份时间(分钟)"));
    QCOMPARE(main.JobList().rowCount(), 0);

    button(main, name.toLatin1())->click();

    QCOMPARE(fake.texts(), QStringList({text}));
    QCOMPARE(fake.shown[0].title, QString("提示"));
    QCOMPARE(fake.shown[0].icon, MessageIcon::Information);
    QVERIFY(!openWindow<frm_Modify>("frm_Modify"));
}

// Two jobs with intervals of 30 and 5 minutes. The timer ticks every 1000 ms, and the bool column
// reads True or False. WrapTicks is 60 times the largest interval: max(30, 5) × 60 = 1800.
void MainWindowTest::listShowsJobsAndRunsTimer() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "30", true);
    folder.addJob("b.doc", "/d/b.doc", "b.doc", "/e/b.doc", "5", false);
    FakeDialogService fake;
    frm_Main main;

    QVERIFY(main.Timer1->isActive());
    QCOMPARE(main.Timer1->interval(), 1000);
    QAbstractItemModel* model = grid(main)->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QString("备份时间"));
    QCOMPARE(model->index(0, 1).data().toString(), QString("a.xls"));
    QCOMPARE(model->index(0, 6).data().toString(), QString("True"));
    QCOMPARE(model->index(1, 6).data().toString(), QString("False"));
    QCOMPARE(main.JobList().cellText(1, 5), QString("5"));
    QCOMPARE(main.scheduler().WrapTicks(), 30 * 60);
    // 800 and 2500 twips at the screen's resolution.
    const int dpi = main.logicalDpiX();
    // Twips to pixels at 1440 per inch, with +720 rounding to nearest. At 96 dpi:
    // (800×96+720)/1440 = 53 and (2500×96+720)/1440 = 167.
    QCOMPARE(grid(main)->columnWidth(0), (800 * dpi + 720) / 1440);
    QCOMPARE(grid(main)->columnWidth(4), (2500 * dpi + 720) / 1440);
    // Loading the list leaves a job selected.
    QVERIFY(main.HasSelectedRecord());
    QVERIFY(fake.shown.isEmpty());
}

// Selecting row 1 picks the second job. With no queued answer the fake lets the deletion go ahead:
// a Yes/No question naming that job's number comes first, then the information message. The timer
// keeps running because one job remains.
void MainWindowTest::deleteAsksThenRemoves() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "30", true);
    const int second = folder.addJob("b.doc", "/d/b.doc", "b.doc", "/e/b.doc", "5", false);
    FakeDialogService fake;
    frm_Main main;
    grid(main)->setCurrentIndex(grid(main)->model()->index(1, 0));

    button(main, "Command3")->click();

    QCOMPARE(fake.texts(),
             QStringList({QString("你确实要删除序号为 %1 的记录吗？").arg(second), "删除成功！"}));
    QCOMPARE(fake.shown[0].icon, MessageIcon::Question);
    QCOMPARE(fake.shown[0].buttons, qv::ui::MessageButtons::YesNo);
    QCOMPARE(fake.shown[1].icon, MessageIcon::Information);
    QCOMPARE(CurrentRecordId, second);
    QCOMPARE(folder.jobCount(), 1);
    QCOMPARE(grid(main)->model()->rowCount(), 1);
    QCOMPARE(grid(main)->model()->index(0, 1).data().toString(), QString("a.xls"));
    QVERIFY(main.Timer1->isActive());
}

// With one job, the default selection is that job; deleting it stops the timer and brings back the
// blank row and the empty-table header.
void MainWindowTest::deletingLastJobStopsTimer() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "30", true);
    FakeDialogService fake;
    frm_Main main;
    QVERIFY(main.Timer1->isActive());

    button(main, "Command3")->click();

    QCOMPARE(folder.jobCount(), 0);
    QVERIFY(!main.Timer1->isActive());
    QCOMPARE(grid(main)->model()->rowCount(), 1);
    QCOMPARE(grid(main)->model()->headerData(5, Qt::Horizontal).toString(),
             QString("备份时间(分钟)"));
    QVERIFY(!main.HasSelectedRecord());
}

void MainWindowTest::answeringNoChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("delete") << "Command3";
    QTest::newRow("run by hand") << "Command5";
}

// The single queued No answers the confirmation. Only that question may appear, and
// CurrentRecordId is already set to the job before asking. Nothing is deleted and no copy is made.
void MainWindowTest::answeringNoChangesNothing() {
    QFETCH(QString, name);
    ProgramFolder folder;
    const QString source = folder.folder().write("src/a.txt", "abc");
    const QString target = folder.folder().file("bak/a.txt");
    const int number = folder.addJob("a.txt", source, "a.txt", target, "30", true);
    FakeDialogService fake;
    fake.answers << ResultNo;
    frm_Main main;

    button(main, name.toLatin1())->click();

    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(CurrentRecordId, number);
    QCOMPARE(folder.jobCount(), 1);
    QVERIFY(!QFileInfo::exists(target));
}

// The copy runs asynchronously, so the test waits up to 20 s for runFinished.
void MainWindowTest::runByHandCopiesTheJob() {
    ProgramFolder folder;
    const QString source = folder.folder().write("src/data.mdb", QByteArray(3000, 'x'));
    const QString target = folder.folder().file("bak/2009/data.mdb");
    const int number = folder.addJob("data.mdb", source, "data.mdb", target, "30", true);
    FakeDialogService fake;
    frm_Main main;
    main.show();
    // Recorded so that the test can show a run by hand leaves the scheduler's tick count
    // untouched.
    const qint32 ticks = main.scheduler().TickCount();
    QSignalSpy started(&main.backupQueue(), &BackupQueue::runStarted);
    QSignalSpy finished(&main.backupQueue(), &BackupQueue::runFinished);
    QList<bool> frameShown;
    // Records whether the progress frame is visible at each progressChanged; exactly three signals
    // are expected, all with the frame shown.
    connect(&main.backupQueue(), &BackupQueue::progressChanged, this,
            [&] { frameShown << main.findChild<QFrame*>("Frame1")->isVisible(); });

    button(main, "Command5")->click();
    QVERIFY(finished.wait(20000));

    QCOMPARE(fake.texts(),
             QStringList({QString("你确实要根据序号为 %1 的记录信息作备份操作吗？").arg(number)}));
    QCOMPARE(qv::test::readAll(target), QByteArray(3000, 'x'));
    // runFinished carries a BackupRun, taken out of the spy's QVariant.
    const auto run = finished.at(0).at(0).value<BackupRun>();
    QCOMPARE(run.kind, RunKind::Manual);
    QCOMPARE(run.jobNumber, number);
    QVERIFY(run.ok);
    QCOMPARE(frameShown, (QList<bool>{true, true, true}));
    QCOMPARE(main.findChild<QProgressBar*>("ProgressBar1")->value(), 100);
    QCOMPARE(main.findChild<QLabel*>("lblG")->text(), QString("正在进行数据备份。。。"));
    QVERIFY(!main.findChild<QFrame*>("Frame1")->isVisible());
    QCOMPARE(main.scheduler().TickCount(), ticks);
}

// A run for the same job number, writing to a different target, is queued first. The button must
// refuse with an information message. Only the queued run may finish, and the button's target file
// must never appear.
void MainWindowTest::runOfAJobUnderWayIsRefused() {
    ProgramFolder folder;
    const QString source = folder.folder().write("src/data.mdb", QByteArray(3000, 'x'));
    const int number = folder.addJob("data.mdb", source, "data.mdb",
                                     folder.folder().file("bak/a.mdb"), "30", true);
    FakeDialogService fake;
    frm_Main main;
    BackupRun queued;
    queued.jobNumber = number;
    queued.source = source;
    queued.target = folder.folder().file("bak/b.mdb");
    QVERIFY(main.backupQueue().enqueue(queued));
    QSignalSpy finished(&main.backupQueue(), &BackupQueue::runFinished);

    button(main, "Command5")->click();

    const QString underWay =
        QString("序号为 %1 的记录正在备份中，请等本次备份完成后再执行！").arg(number);
    QCOMPARE(fake.texts(), QStringList{underWay});
    QCOMPARE(fake.shown[0].title, QString("提示"));
    QCOMPARE(fake.shown[0].icon, MessageIcon::Information);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!QFileInfo::exists(folder.folder().file("bak/a.mdb")));
}

// A file-name cell of blanks counts as empty. The confirmation is shown first, then the refusal as
// a second message, and no copy is made.
void MainWindowTest::runRefusesJobWithEmptyCell() {
    ProgramFolder folder;
    const QString target = folder.folder().file("bak/a.txt");
    folder.addJob("   ", folder.folder().write("a.txt", "x"), "a.txt", target, "30", true);
    FakeDialogService fake;
    frm_Main main;

    button(main, "Command5")->click();

    QCOMPARE(fake.shown.size(), 2);
    QCOMPARE(fake.shown[1].text, QString("没有需要备份的信息或者是信息丢失，无法执行备份操作！"));
    QCOMPARE(fake.shown[1].icon, MessageIcon::Exclamation);
    QCOMPARE(fake.shown[1].title, QString("提示"));
    QVERIFY(!QFileInfo::exists(target));
}

// The exit button and the close box both only hide the window, keeping the object and its timer.
// close() returns false because the close is refused. After WA_DeleteOnClose is set, ExitProgram
// closes and deletes it.
void MainWindowTest::closingHidesUnlessExiting() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "30", true);
    FakeDialogService fake;
    auto* main = new frm_Main;
    QPointer<frm_Main> guard(main);
    main->show();

    button(*main, "Command4")->click();
    QVERIFY(guard && !main->isVisible());
    QVERIFY(main->Timer1->isActive());

    main->show();
    QVERIFY(!main->close()); // the close box
    QVERIFY(guard && !main->isVisible());
    QVERIFY(main->Timer1->isActive());

    main->setAttribute(Qt::WA_DeleteOnClose);
    ExitProgram();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

// One 3-minute job gives 180 wrap ticks. frm_Add is application modal; its first two buttons take
// the two queued file answers in order, Txt_5 gets 10 minutes and Command3 saves. Then max(3, 10)
// × 60 = 600.
void MainWindowTest::addRecomputesWrapTicks() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "3", true);
    FakeDialogService fake;
    frm_Main main;
    QCOMPARE(main.scheduler().WrapTicks(), 180);

    button(main, "Command1")->click();
    auto* editor = openWindow<frm_Add>("frm_Add");
    QVERIFY(editor);
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    QCOMPARE(editor->windowTitle(), QString("添加备份信息"));
    fake.fileAnswers << "/d/b.txt"
                     << "/e/b.txt";
    editor->findChild<QPushButton*>("Command1")->click();
    editor->findChild<QPushButton*>("Command2")->click();
    editor->findChild<QLineEdit*>("Txt_5")->setText("10");
    editor->findChild<QPushButton*>("Command3")->click();

    QCOMPARE(fake.texts(), QStringList({"添加成功！"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!openWindow<frm_Add>("frm_Add"));
    QCOMPARE(grid(main)->model()->rowCount(), 2);
    QCOMPARE(main.scheduler().WrapTicks(), 600);
}

void MainWindowTest::modifyByDoubleClickLoadsCurrentRow() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "3", true);
    const int second = folder.addJob("b.doc", "/d/b.doc", "b.doc", "/e/b.doc", "5", false);
    FakeDialogService fake;
    frm_Main main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTableView* view = grid(main);
    const QModelIndex cell = view->model()->index(1, 2);
    view->setCurrentIndex(cell);
    const QPoint centre = view->visualRect(cell).center();
    // A double click as the view receives it: press, release, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);

    auto* editor = openWindow<frm_Modify>("frm_Modify");
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QString("修改备份信息"));
    // Txt(0) holds the job's number and Txt(1) its source path; opening the editor leaves
    // CurrentRecordId at 0.
    QCOMPARE(editor->Txt(0)->text(), QString::number(second));
    QCOMPARE(editor->Txt(1)->text(), QString("/d/b.doc"));
    QCOMPARE(CurrentRecordId, 0);
    QVERIFY(fake.shown.isEmpty());

    // The database is changed behind the editor, which saves nothing. Closing it must still
    // recompute from the stored rows: max(3, 20) × 60 = 1200.
    folder.exec("update Table_Files set 备份时间=20 where 序号=" + QString::number(second));
    editor->close();
    QCOMPARE(main.scheduler().WrapTicks(), 1200);
}

// About and the password window open modal; the help action opens frm_Help at jobs.html; none
// shows a message.
void MainWindowTest::menusOpenTheirWindows() {
    ProgramFolder folder;
    FakeDialogService fake;
    frm_Main main;

    main.findChild<QAction*>("Help_About")->trigger();
    auto* about = openWindow<frm_About>("frm_About");
    QVERIFY(about && about->isModal());
    about->close();

    main.findChild<QAction*>("ModifySecrt")->trigger();
    auto* password = openWindow<frm_pwdModify>("frm_pwdModify");
    QVERIFY(password && password->isModal());
    password->close();

    // No help file here: the program's own help window, at the job list's topic.
    main.findChild<QAction*>("Help_How")->trigger();
    auto* help = openWindow<frm_Help>("frm_Help");
    QVERIFY(help);
    QCOMPARE(help->currentPage(), QString("jobs.html"));
    QVERIFY(fake.shown.isEmpty());
}

// With the database gone, the grid keeps its blank row, nothing is selected and an error message
// is shown. Each later ShowList call returns false and adds exactly one message.
void MainWindowTest::listThatCannotLoadIsReported() {
    ProgramFolder folder;
    QVERIFY(QFile::remove(folder.database()));
    FakeDialogService fake;
    frm_Main main;

    QCOMPARE(grid(main)->model()->rowCount(), 1);
    QVERIFY(!main.HasSelectedRecord());
    QVERIFY(!fake.shown.isEmpty());
    QCOMPARE(fake.shown.last().title, QString("错误提示"));
    QVERIFY(!fake.shown.last().text.isEmpty());
    fake.clear();
    QVERIFY(!main.ShowList());
    QCOMPARE(fake.shown.size(), 1);
}

void MainWindowTest::tabLeavesTheList() {
    ProgramFolder folder;
    folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "30", true);
    folder.addJob("b.doc", "/d/b.doc", "b.doc", "/e/b.doc", "5", false);
    FakeDialogService fake;
    frm_Main main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTableView* view = grid(main);
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    const QModelIndex before = view->currentIndex();

    // Tab leaves the grid for Command5 without moving the current cell, and Backtab returns focus
    // to the grid.
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(main, "Command5")));
    QCOMPARE(view->currentIndex(), before);
    QTest::keyClick(button(main, "Command5"), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
}

// picked is the row chosen before the change, and stays is the file name that must be selected
// after the reload.
void MainWindowTest::selectionStaysOnItsJobAfterReload_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("picked");    // row the user picks (0-based)
    QTest::addColumn<QString>("stays"); // file name of the job selected afterwards
    QTest::newRow("after adding a job") << "add" << 1 << "b.doc";
    QTest::newRow("after modifying the picked job") << "modify" << 2 << "c.txt";
    QTest::newRow("after deleting another job") << "delete other" << 2 << "c.txt";
    QTest::newRow("after deleting the picked job: first row") << "delete picked" << 1 << "a.xls";
}

// The selection follows the job's number, not its row position. When the first job is deleted,
// c.txt moves from row 2 to row 1 and stays selected. Deleting the picked job falls back to the
// first row. In every case exactly one row is selected, the current one.
void MainWindowTest::selectionStaysOnItsJobAfterReload() {
    QFETCH(QString, change);
    QFETCH(int, picked);
    QFETCH(QString, stays);
    ProgramFolder folder;
    const int first = folder.addJob("a.xls", "/d/a.xls", "a.xls", "/e/a.xls", "30", true);
    folder.addJob("b.doc", "/d/b.doc", "b.doc", "/e/b.doc", "5", false);
    folder.addJob("c.txt", "/d/c.txt", "c.txt", "/e/c.txt", "5", false);
    FakeDialogService fake;
    frm_Main main;
    QTableView* view = grid(main);
    view->setCurrentIndex(view->model()->index(picked, 2));
    // Column 0 holds the job's number, used in the update below.
    const QString number = view->model()->index(picked, 0).data().toString();

    if (change == "add") {
        folder.addJob("d.pdf", "/d/d.pdf", "d.pdf", "/e/d.pdf", "5", false);
        QVERIFY(main.ShowList());
    } else if (change == "modify") {
        folder.exec("update Table_Files set 备份时间=20 where 序号=" + number);
        QVERIFY(main.ShowList());
    } else if (change == "delete other") {
        folder.exec("delete * from Table_Files where 序号=" + QString::number(first));
        QVERIFY(main.ShowList());
    } else {
        button(main, "Command3")->click(); // asks, deletes, reloads
        QCOMPARE(folder.jobCount(), 2);
    }

    const QModelIndex current = view->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(view->model()->index(current.row(), 1).data().toString(), stays);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows().at(0).row(), current.row());
}

void MainWindowTest::exitProgramEntryOnlyWithoutIcon_data() {
    QTest::addColumn<bool>("icon");
    QTest::newRow("with a notification icon: as it was") << true;
    QTest::newRow("without one: 退出程序 ends the program") << false;
}

// The 退出程序 entry is visible only when the notification-icon query returns false, and it sits after
// the password action and the Help menu. Triggering it sets ExitingFlagExiting, calls the end
// handler once and deletes the window. Either way the 退出 button only hides the window.
void MainWindowTest::exitProgramEntryOnlyWithoutIcon() {
    QFETCH(bool, icon);
    ProgramFolder folder;
    FakeDialogService fake;
    int ends = 0;
    SetProgramEndHandler([&ends] { ++ends; });
    SetNotificationIconQuery([icon] { return icon; });
    auto* main = new frm_Main;
    QPointer<frm_Main> guard(main);
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();

    auto* entry = main->findChild<QAction*>("ExitProgram");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString("退出程序"));
    QCOMPARE(entry->isVisible(), !icon);
    // After the Part's menus.
    const QList<QAction*> bar = main->menuBar()->actions();
    QVERIFY(bar.indexOf(main->findChild<QAction*>("ModifySecrt")) < bar.indexOf(entry));
    QVERIFY(bar.indexOf(main->findChild<QMenu*>("Help")->menuAction()) < bar.indexOf(entry));
    // "退出" still only hides.
    button(*main, "Command4")->click();
    QVERIFY(guard && !main->isVisible());
    QCOMPARE(ends, 0);

    if (!icon) {
        main->show();
        entry->trigger();
        QCOMPARE(ExitingFlag, ExitingFlagExiting);
        QCOMPARE(ends, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
    QVERIFY(fake.shown.isEmpty());
}

// Loads Qt's translations and checks the captions of Qt's own message-box buttons. The mnemonic
// '&' is stripped, and only the first character of Yes and No is compared, so any text after it
// does not matter.
void MainWindowTest::standardButtonsSpeakChinese() {
    QVERIFY(InstallQtTranslations());
    QMessageBox box(QMessageBox::Question, "提示", "?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&').left(1), QString("是"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove('&').left(1), QString("否"));
    QMessageBox ok(QMessageBox::Information, "提示", "!", QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(ok.button(QMessageBox::Ok)->text().remove('&'), QString("确定"));
    QCOMPARE(ok.button(QMessageBox::Cancel)->text().remove('&'), QString("取消"));
}

// The moc include is required because MainWindowTest is a Q_OBJECT class defined in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
