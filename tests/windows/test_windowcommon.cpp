/*
 * Tests the shared window helpers: colouring windows and grids, the exit sequence that unloads
 * loaded windows, the help fallbacks and the desktop query for a viewer. Most helpers keep
 * process-wide state (the exiting flag, the program-end, unload and help hooks). init sets that
 * state to a known start, and cleanup resets every hook. This matters because several hooks
 * capture locals of a finished test, so a later test must never call them. Each test builds its
 * own widgets or temporary folder. Help and exit results are seen through fakes: a recording
 * opener, a fake dialog service and log lists.
 */
#include "FakeDialogService.h"
#include "TempFolder.h"
#include "WindowTestUtil.h"
#include "backup/ui/DesktopHandler.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Help.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtTest>

using namespace qv;
using qv::ui::MessageIcon;

namespace {

// The face colour that ApplyWindowColours is expected to give windows and most controls. The grid
// test also uses it to show that the header was not painted in it.
const QColor kFace(240, 252, 255);

// A top-level window that notes when it is unloaded.
class RecordingWindow : public QWidget {
public:
    // The log is not owned and must outlive the window. Delete-on-close means a close schedules
    // deletion, so after deferred deletes run, FindWindow no longer finds the window.
    RecordingWindow(const QString& name, QStringList* log) : log_(log) {
        setObjectName(name);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    // Accepting lets the close go through. The order of names in the log is the order in which
    // windows were unloaded.
    void closeEvent(QCloseEvent* event) override {
        log_->append(objectName());
        event->accept();
    }

private:
    QStringList* log_;
};

} // namespace

class WindowCommonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void coloursFollowTheControlKind();
    void gridGetsItsSchemeAndOrangeLines();
    void exitUnloadsLoadedWindowsInOrder();
    void help_data();
    void help();
    void desktopHandlerIsAskedForTheFileType_data();
    void desktopHandlerIsAskedForTheFileType();

private:
    // Gets one "end" each time the program-end handler runs; the exit test expects exactly one.
    QStringList ended;
};

// Every test starts with no exit under way and with an end handler that records into this object.
void WindowCommonTest::init() {
    ExitingFlag = 0;
    ended.clear();
    SetProgramEndHandler([this] { ended << "end"; });
}

// The hooks set in tests capture stack locals such as log and opened, so they must be cleared
// before those frames are gone. Open windows are closed so none leak into the next test.
void WindowCommonTest::cleanup() {
    SetProgramEndHandler({});
    RegisterUnloadHandler("frm_Tp", {});
    SetHelpOpener({});
    SetHelpFile({});
    SetHelpPages({});
    qv::test::closeAllWindows();
}

void WindowCommonTest::coloursFollowTheControlKind() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("备份信息列表：");
    auto* button = new QPushButton("退出");
    auto* option = new QRadioButton("覆盖旧文件");
    auto* check = new QCheckBox("x");
    auto* frame = new QFrame;
    auto* group = new QGroupBox;
    auto* edit = new QLineEdit;
    for (QWidget* w :
         {static_cast<QWidget*>(label), static_cast<QWidget*>(button),
          static_cast<QWidget*>(option), static_cast<QWidget*>(check), static_cast<QWidget*>(frame),
          static_cast<QWidget*>(group), static_cast<QWidget*>(edit)})
        layout->addWidget(w);
    // Taken before colouring, to prove that edit boxes keep their own base colour.
    const QColor editBase = edit->palette().color(QPalette::Base);

    QVERIFY(ApplyWindowColours(&window));

    QCOMPARE(window.palette().color(QPalette::Window), kFace);
    QVERIFY(window.autoFillBackground());
    QCOMPARE(button->palette().color(QPalette::Button), kFace);
    for (QWidget* w : {static_cast<QWidget*>(option), static_cast<QWidget*>(check),
                       static_cast<QWidget*>(frame), static_cast<QWidget*>(group)}) {
        QCOMPARE(w->palette().color(QPalette::Window), kFace);
        QVERIFY(w->autoFillBackground());
    }
    // Labels stay see-through: no fill, and a window colour with alpha 0.
    QVERIFY(!label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window).alpha(), 0);
    QCOMPARE(edit->palette().color(QPalette::Base), editBase);
    QVERIFY(!edit->autoFillBackground());
}

void WindowCommonTest::gridGetsItsSchemeAndOrangeLines() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new QTableView;
    // Two rows by three columns, each cell holding r*3+c; for example row 1, column 2 holds "5".
    QStandardItemModel model(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString::number(r * 3 + c)));
    grid->setModel(&model);
    layout->addWidget(grid);
    window.resize(400, 200);

    ApplyWindowColours(&window);

    const QPalette system = QApplication::palette();
    const QPalette p = grid->palette();
    // The grid keeps the system Base and Text colours but gets its own window and selection
    // colours.
    QCOMPARE(p.color(QPalette::Base), system.color(QPalette::Base));
    QCOMPARE(p.color(QPalette::Text), system.color(QPalette::Text));
    QCOMPARE(p.color(QPalette::Window), QColor(255, 255, 255));
    QCOMPARE(p.color(QPalette::Highlight), QColor(48, 162, 234));
    QCOMPARE(p.color(QPalette::HighlightedText), QColor(255, 255, 0));
    QCOMPARE(grid->gridStyle(), Qt::SolidLine);
    // The grid's own parts (headers, corner button) are not recoloured as window controls.
    QVERIFY(!grid->horizontalHeader()->autoFillBackground() ||
            grid->horizontalHeader()->palette().color(QPalette::Window) != kFace);

    // The grid must be exposed so that grab() returns real painting to sample.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = grid->viewport()->grab().toImage();
    // One pixel left of column 1's start is the vertical line between columns 0 and 1. Sampling
    // halfway down row 0 keeps clear of the horizontal lines; if column 1 starts at x=100, pixel
    // 99 is read.
    const int lineX = grid->columnViewportPosition(1) - 1;
    const int midY = grid->rowViewportPosition(0) + grid->rowHeight(0) / 2;
    QCOMPARE(QColor(image.pixel(lineX, midY)), QColor(255, 128, 0));
    // Three pixels into section 0, at half height, lands on the section fill rather than its edge.
    const QImage header = grid->horizontalHeader()->grab().toImage();
    QCOMPARE(QColor(header.pixel(grid->columnViewportPosition(0) + 3, header.height() / 2)),
             QColor(255, 224, 192));
}

void WindowCommonTest::exitUnloadsLoadedWindowsInOrder() {
    QStringList log;
    // Loaded out of order on purpose; the add, modify and password windows were never loaded.
    new RecordingWindow("frm_Main", &log);
    new RecordingWindow("frm_Enter", &log);
    auto* about = new RecordingWindow("frm_About", &log);
    // Only this window is shown, yet all three are expected in the log, so unloading covers loaded
    // windows and not just visible ones.
    about->show();
    // frm_Tp is no widget, only an unload handler. It checks that the exiting flag is already set
    // when it is called.
    RegisterUnloadHandler("frm_Tp", [&log] {
        QCOMPARE(ExitingFlag, qint16(10));
        log << "frm_Tp";
    });

    QVERIFY(ExitProgram());

    QCOMPARE(ExitingFlag, qint16(10));
    // The windows were created as Main, Enter, About, but they must unload as About, Enter, Main,
    // with the frm_Tp handler last.
    QCOMPARE(log, QStringList({"frm_About", "frm_Enter", "frm_Main", "frm_Tp"}));
    QCOMPARE(ended, QStringList({"end"}));
    // Runs the deletions queued by delete-on-close so that FindWindow can see the windows are
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!FindWindow("frm_Main"));
    QVERIFY(!FindWindow("frm_About"));
}

// The rows cover three outcomes: the desktop opens the file, the program's own help window opens
// at the window's topic, or neither works and one complaint is shown.
void WindowCommonTest::help_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("desktopOpensIt");
    QTest::addColumn<bool>("pagesThere");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("ownWindowAt"); // empty: no own window
    QTest::addColumn<bool>("complaint");
    QTest::newRow("desktop opens the file") << true << true << true << "frm_Main"
                                            << "" << false;
    QTest::newRow("no handler: own window at the job list's topic")
        << true << false << true << "frm_Main"
        << "jobs.html" << false;
    // The opener is never called when the file is missing, even though it would report success.
    QTest::newRow("file missing: own window at the login's topic")
        << false << true << true << "frm_Enter"
        << "password.html" << false;
    // A window without a topic of its own falls back to the start page.
    QTest::newRow("unknown window: own window at the start page")
        << false << false << true << "frm_Tp"
        << "index.html" << false;
    QTest::newRow("neither file nor pages") << false << false << false << "frm_Main"
                                            << "" << true;
    QTest::newRow("no handler and no pages") << true << false << false << "frm_Main"
                                             << "" << true;
}

void WindowCommonTest::help() {
    QFETCH(bool, fileExists);
    QFETCH(bool, desktopOpensIt);
    QFETCH(bool, pagesThere);
    QFETCH(QString, window);
    QFETCH(QString, ownWindowAt);
    QFETCH(bool, complaint);
    // The help-file path is always set; the file is only written when the row wants it to exist.
    qv::test::TempFolder folder;
    const QString chm = folder.file("Help.chm");
    if (fileExists)
        folder.write("Help.chm", "ITSF");
    SetHelpFile(chm);
    // A pages folder that is never created stands for missing pages. Otherwise the default left by
    // cleanup is used.
    if (!pagesThere)
        SetHelpPages(folder.file("pages"));
    QList<QUrl> opened;
    // Records each URL handed to the desktop and reports success or failure as the row asks.
    SetHelpOpener([&](const QUrl& url) {
        opened << url;
        return desktopOpensIt;
    });
    // Catches message boxes instead of showing them, so the complaint can be checked.
    qv::test::FakeDialogService fake;

    ShowWindowHelp(window);

    if (fileExists)
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(chm)}));
    else
        QVERIFY(opened.isEmpty());
    auto* own = qobject_cast<frm_Help*>(FindWindow("frm_Help"));
    if (ownWindowAt.isEmpty()) {
        QVERIFY(!own);
    } else {
        QVERIFY(own && own->isVisible());
        QCOMPARE(own->currentPage(), ownWindowAt);
        // The page itself, not an empty browser.
        auto* browser = own->findChild<QTextBrowser*>("Browser");
        // Each page must contain its own heading text, which shows the page was loaded.
        QVERIFY(browser->toPlainText().contains(ownWindowAt == "index.html" ? "Quorvel 使用说明"
                                                : ownWindowAt == "jobs.html" ? "备份任务"
                                                                             : "登录密码"));
        QVERIFY(own->findChild<QListWidget*>("Contents")->count() >= 4);
    }
    if (complaint) {
        // A complaint is exactly one plain message with an OK button and no icon.
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown[0].text, QString("无法打开帮助文件！"));
        QCOMPARE(fake.shown[0].title, QString("Quorvel"));
        QCOMPARE(fake.shown[0].icon, MessageIcon::NoIcon);
        QCOMPARE(fake.shown[0].buttons, qv::ui::MessageButtons::Ok);
    } else {
        QVERIFY(fake.shown.isEmpty());
    }
}

void WindowCommonTest::desktopHandlerIsAskedForTheFileType_data() {
    QTest::addColumn<QString>("answer"); // what the desktop's query prints; empty: no query tool
    QTest::addColumn<bool>("handler");
    // A printed desktop-file name means a handler exists. "true" prints nothing and exits 0. "exit
    // 3" fails. An empty answer puts no tool on PATH at all.
    QTest::newRow("a viewer for .chm is set") << "echo xchm.desktop" << true;
    QTest::newRow("no viewer set") << "true" << false;
    QTest::newRow("the query fails") << "exit 3" << false;
    QTest::newRow("no query tool at all") << "" << false;
}

void WindowCommonTest::desktopHandlerIsAskedForTheFileType() {
    QFETCH(QString, answer);
    QFETCH(bool, handler);
    qv::test::TempFolder folder;
    const QString chm = folder.write("Help.chm", "ITSF");
    if (!answer.isEmpty()) {
        // The fake xdg-mime writes its arguments to "asked" and then runs the row's answer line.
        const QString tool =
            folder.write("bin/xdg-mime", ("#!/bin/sh\necho \"$@\" > \"" + folder.file("asked") +
                                          "\"\n" + answer + "\n")
                                             .toUtf8());
        // The script must be executable for the owner, or the lookup through PATH cannot run it.
        QVERIFY(
            QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary bin folder, so the fake tool is the only one that can be
    // found. PATH is restored before any comparison could leave the test early.
    qputenv("PATH", QFile::encodeName(folder.file("bin")));
    const bool found = DesktopHasHandler(chm);
    qputenv("PATH", path);

    QCOMPARE(found, handler);
    // The query must ask for the default application for the .chm MIME type.
    if (!answer.isEmpty())
        QCOMPARE(qv::test::readAll(folder.file("asked")).trimmed(),
                 QByteArray("query default application/vnd.ms-htmlhelp"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(WindowCommonTest)
#include "test_windowcommon.moc"
