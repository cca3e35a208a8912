/*
 * Drives the tray host frm_Tp through hooks that record each step's name in a QStringList, so each
 * test can check which start-up steps ran, in what order, and which command a menu entry reached.
 * init resets the global ExitingFlag and installs a program-end handler that counts ends in
 * programEnds_; cleanup removes it again. Each test uses a TempFolder as the program folder, calls
 * load() and checks the LoadResult. Second-start cases build two hosts, or a lock and channel, on
 * one folder, which exercises InstanceLock and InstanceChannel between copies. FakeDialogService
 * collects every message box, and the tests read it in place of real dialogs.
 */
#include "FakeDialogService.h"
#include "PrivateRegistry.h"
#include "TempFolder.h"
#include "backup/jobs/BackupQueue.h"
#include "backup/tray/InstanceLock.h"
#include "backup/tray/frm_Tp.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Help.h"

#include <QAction>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qv;

namespace {

// Hooks that write down what ran, in order; `failAt` makes that step fail.
TrayHooks recordingHooks(const QString& folder, QStringList* ran, const QString& failAt = {}) {
    TrayHooks hooks;
    hooks.programFolder = folder;
    // A zero grace and a 300 ms second-start wait keep load() short. hooksWithArea raises both
    // values for the cases that need them.
    hooks.trayGraceMs = 0;
    hooks.secondStartWaitMs = 300;
    // The name is appended before the throw, so the failing step still appears in ran. For
    // example, failAt "compact" leaves {connection, compact}, which is exactly what the failure
    // rows expect.
    const auto step = [ran, failAt](const QString& name) {
        ran->append(name);
        if (name == failAt)
            throw std::runtime_error("failed");
    };
    hooks.getConnectionString = [step] { step("connection"); };
    hooks.compactJobDatabase = [step] { step("compact"); };
    // This hook returns a value, so it gets its own body. It throws for "version", and for "newer
    // database" it returns true without throwing, which is the failing row with no exception.
    hooks.checkDatabaseVersion = [ran, failAt] {
        ran->append("version");
        if (failAt == "version")
            throw std::runtime_error("failed");
        return failAt == "newer database";
    };
    hooks.writeProductInfo = [step] { step("registry"); };
    // The window hooks only record and never throw, because failAt only ever names a start-up
    // step.
    hooks.loadMainHidden = [ran] { ran->append("main hidden"); };
    hooks.showAbout = [ran] { ran->append("about"); };
    hooks.showLogin = [ran] { ran->append("login"); };
    hooks.showPasswordChange = [ran] { ran->append("password"); };
    hooks.showAddJob = [ran] { ran->append("add"); };
    return hooks;
}

// A host whose desktop has (or lacks) a notification area, whatever the test's display has.
TrayHooks hooksWithArea(const QString& folder, QStringList* ran, bool area) {
    TrayHooks hooks = recordingHooks(folder, ran);
    // The notification area is decided by this hook, so HasNotificationIcon() follows `area` and
    // not the machine running the test.
    hooks.notificationArea = [area] { return area; };
    hooks.trayGraceMs = 60 * 60 * 1000; // the start message is not what these cases look at
    hooks.secondStartWaitMs = 2000;
    return hooks;
}

// A socket file nobody listens on, as a killed copy leaves it.
void leaveStaleSocket(const QString& path) {
    // The socket is bound, which creates the file, and then closed without listen. That leaves a
    // path with no listener behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The strict less-than keeps a byte free in sun_path for the terminating zero that the
    // zero-initialised address already holds.
    QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo(path).exists());
}

// Finds an entry by objectName and returns nullptr when no entry has that name.
QAction* menuEntry(frm_Tp& tp, const char* name) {
    for (QAction* action : tp.popupMenu()->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

} // namespace

class FrmTpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startupRunsStepsInOrderAndLoadsMainHiddenOnce();
    void failingStepEndsProgramSilently_data();
    void failingStepEndsProgramSilently();
    void secondCopyIsToldAndFirstKeepsItsLock();
    void secondStartReachesRunningCopy_data();
    void secondStartReachesRunningCopy();
    void secondStartWaitsForCopyStillStarting();
    void requestDuringStartupIsAnsweredAfterIt();
    void requestOfCopyEndedInStartupIsDropped();
    void staleSocketOfKilledCopyDoesNotBlock();
    void channelIsPrivateAndNamedShort();
    void lockOfDeadCopyIsTakenOver();
    void menuEntriesInOrderRunTheirCommands();
    void helpOpensHelpFileOrSaysItCannot();
    void exitRemovesIconAndEndsProgram();
    void missingNotificationAreaIsToldAndBackupsGoOn();
    void terminationSignalEndsProgramThroughExit_data();
    void terminationSignalEndsProgramThroughExit();
    void iconShowsCopiesAndFailures();

private:
    // Counts calls to the program-end handler. A running host must leave it at 0, and each exit
    // path must raise it to exactly 1.
    int programEnds_ = 0;
};

// ExitingFlag is global, and an earlier test's exit leaves it set, so it is cleared before every
// test. The help opener goes back to its default.
void FrmTpTest::init() {
    ExitingFlag = 0;
    programEnds_ = 0;
    SetProgramEndHandler([this] { ++programEnds_; });
    SetHelpOpener({});
}

// Both handlers may capture this test or its locals, so they are cleared before those go away.
void FrmTpTest::cleanup() {
    SetProgramEndHandler({});
    SetHelpOpener({});
}

// Checks that load() runs the four start-up steps in order, sets the help file, builds an icon
// whose context menu is popupMenu(), stays hidden, and arms timer1 as a single-shot 1000 ms tick.
void FrmTpTest::startupRunsStepsInOrderAndLoadsMainHiddenOnce() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);

    QCOMPARE(ran, QStringList({"connection", "compact", "version", "registry"}));
    QCOMPARE(HelpFile(), folder.file("Help.chm"));
    QVERIFY(tp.trayIcon());
    QVERIFY(!tp.trayIcon()->icon().isNull());
    QCOMPARE(tp.trayIcon()->toolTip(), QString("Quorvel"));
    QCOMPARE(tp.trayIcon()->contextMenu(), tp.popupMenu());
    QVERIFY(!tp.isVisible());
    QCOMPARE(tp.windowTitle(), QString("Quorvel"));
    QVERIFY(tp.timer1()->isActive());
    QCOMPARE(tp.timer1()->interval(), 1000);
    QVERIFY(tp.timer1()->isSingleShot());
    QCOMPARE(programEnds_, 0);

    tp.timer1()->start(1); // the tick itself, without waiting a second
    QTRY_COMPARE(ran.count("main hidden"), 1);
    // After the 20 ms wait the count is still 1, which shows that the single-shot tick loads the
    // main window hidden only once.
    QVERIFY(!tp.timer1()->isActive());
    QTest::qWait(20);
    QCOMPARE(ran.count("main hidden"), 1);
    QVERIFY(!tp.isVisible());
}

// Each row names the step that fails and every step that ran up to and including it. Steps after
// the failure must not run.
void FrmTpTest::failingStepEndsProgramSilently_data() {
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("expectedRan");
    QTest::newRow("connection text") << "connection" << QStringList{"connection"};
    QTest::newRow("compaction") << "compact" << QStringList{"connection", "compact"};
    QTest::newRow("version check throws")
        << "version" << QStringList{"connection", "compact", "version"};
    QTest::newRow("database newer than the program")
        << "newer database" << QStringList{"connection", "compact", "version"};
    QTest::newRow("registry") << "registry"
                              << QStringList{"connection", "compact", "version", "registry"};
}

// Whatever step fails, load() returns Ended, ExitingFlag is set, the end handler runs once, no
// dialog appears, any icon is hidden and timer1 is stopped.
void FrmTpTest::failingStepEndsProgramSilently() {
    QFETCH(QString, failAt);
    QFETCH(QStringList, expectedRan);
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran, failAt));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Ended);
    QCOMPARE(ran, expectedRan);
    QCOMPARE(ExitingFlag, ExitingFlagExiting);
    QCOMPARE(programEnds_, 1);
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!tp.trayIcon() || !tp.trayIcon()->isVisible());
    QVERIFY(!tp.timer1()->isActive());
}

void FrmTpTest::secondCopyIsToldAndFirstKeepsItsLock() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    // The folder's lock is already held, so load() must stop before any hook runs and before an
    // icon exists.
    InstanceLock first(folder.path());
    QVERIFY(first.tryLock());

    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::AlreadyRunning);
    QVERIFY(ran.isEmpty());
    QVERIFY(!tp.trayIcon());
    QCOMPARE(dialogs.shown.size(), 1);
    // The message must be exclamation with Ok only, and the first lock and its file must outlive
    // the refused start.
    QCOMPARE(dialogs.shown.at(0).text, QString("Quorvel 已经在进行！"));
    QCOMPARE(dialogs.shown.at(0).title, QString("提示"));
    QCOMPARE(dialogs.shown.at(0).icon, ui::MessageIcon::Exclamation);
    QCOMPARE(dialogs.shown.at(0).buttons, ui::MessageButtons::Ok);
    QCOMPARE(programEnds_, 0);
    QVERIFY(first.isLocked());
    QVERIFY(QFile::exists(first.lockPath()));
}

// With an icon, the running copy leaves the telling to the second start. Without one, the running
// copy opens its login window itself and the second start stays silent.
void FrmTpTest::secondStartReachesRunningCopy_data() {
    QTest::addColumn<bool>("notificationArea");
    QTest::addColumn<bool>("loginOpened");
    QTest::addColumn<QStringList>("secondSays");
    QTest::newRow("icon: the second start says it is running")
        << true << false << QStringList{"Quorvel 已经在进行！"};
    QTest::newRow("no icon: the running copy opens its login, silently")
        << false << true << QStringList{};
}

void FrmTpTest::secondStartReachesRunningCopy() {
    QFETCH(bool, notificationArea);
    QFETCH(bool, loginOpened);
    QFETCH(QStringList, secondSays);
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ranFirst, ranSecond;
    frm_Tp first(hooksWithArea(folder.path(), &ranFirst, notificationArea));
    QCOMPARE(first.load(), frm_Tp::LoadResult::Running);
    QVERIFY(first.channel() && first.channel()->isListening());
    QCOMPARE(HasNotificationIcon(), notificationArea);
    // The first copy's start-up steps are dropped, so afterwards ranFirst holds only what the
    // second start caused.
    ranFirst.clear();

    frm_Tp second(hooksWithArea(folder.path(), &ranSecond, notificationArea));
    QElapsedTimer took;
    took.start();
    QCOMPARE(second.load(), frm_Tp::LoadResult::AlreadyRunning);
    QVERIFY(took.elapsed() < 1500); // answered at once, not after the wait for a starting copy

    QVERIFY(ranSecond.isEmpty());
    QVERIFY(!second.trayIcon());
    QCOMPARE(dialogs.texts(), secondSays);
    // With no notification area, the running copy reacts to the request by calling its showLogin
    // hook.
    QCOMPARE(ranFirst, loginOpened ? QStringList{"login"} : QStringList{});
    QCOMPARE(programEnds_, 0);
    // The first copy goes on as it was: its lock, its channel, its own view of the icon.
    QVERIFY(QFile::exists(InstanceLock::lockPathFor(folder.path())));
    QVERIFY(first.channel()->isListening());
    QCOMPARE(HasNotificationIcon(), notificationArea);
}

void FrmTpTest::secondStartWaitsForCopyStillStarting() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    // The first copy holds the folder but is still in its start-up; it listens a little later.
    InstanceLock first(folder.path());
    QVERIFY(first.tryLock());
    InstanceChannel channel(folder.file("QvBackupDatabase.mdb"));
    QSignalSpy opened(&channel, &InstanceChannel::openRequested);
    QTimer::singleShot(400, &channel, [&channel] { channel.listen([] { return false; }); });

    QStringList ran;
    frm_Tp second(hooksWithArea(folder.path(), &ran, false));
    QCOMPARE(second.load(), frm_Tp::LoadResult::AlreadyRunning);
    QCOMPARE(opened.count(), 1);
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(ran.isEmpty());

    // It listens but is still busy starting: the answer comes when it is done.
    channel.setHolding(true);
    QTimer::singleShot(800, &channel, [&channel] { channel.setHolding(false); });
    frm_Tp patient(hooksWithArea(folder.path(), &ran, false));
    QCOMPARE(patient.load(), frm_Tp::LoadResult::AlreadyRunning);
    QCOMPARE(opened.count(), 2);
    QVERIFY(dialogs.shown.isEmpty());

    // A copy that never answers, held or not listening: after the wait, the second start says
    // it is running.
    TrayHooks impatient = hooksWithArea(folder.path(), &ran, false);
    // With only 300 ms to wait, held never gets the answer. After close(), unheard finds nothing
    // listening. Each of them then shows the running-copy message.
    impatient.secondStartWaitMs = 300;
    channel.setHolding(true);
    frm_Tp held(impatient);
    QCOMPARE(held.load(), frm_Tp::LoadResult::AlreadyRunning);
    channel.close();
    frm_Tp unheard(impatient);
    QCOMPARE(unheard.load(), frm_Tp::LoadResult::AlreadyRunning);
    QCOMPARE(dialogs.texts(), QStringList({"Quorvel 已经在进行！", "Quorvel 已经在进行！"}));
    QCOMPARE(opened.count(), 2); // the request given up on was dropped with the channel
    QVERIFY(ran.isEmpty());
    QVERIFY(first.isLocked());
}

// The request is sent from inside the compact step, after the channel listens but before load() is
// done. It must be queued and answered with "opened", and login must be opened, only after
// start-up.
void FrmTpTest::requestDuringStartupIsAnsweredAfterIt() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    // A second start asks while the first copy is in one of its database steps.
    QLocalSocket asker;
    TrayHooks hooks = hooksWithArea(folder.path(), &ran, false);
    // The lambda captures asker and ran by reference, so the socket it connects is the one the
    // test reads after load() returns.
    hooks.compactJobDatabase = [&] {
        ran.append("compact");
        asker.connectToServer(InstanceChannel::socketPathFor(folder.file("QvBackupDatabase.mdb")));
        QVERIFY(asker.waitForConnected(2000));
        asker.write("open\n");
        QVERIFY(asker.waitForBytesWritten(2000));
        // The request arrives, but nothing is answered or opened during the start-up.
        QTest::qWait(200);
        QCOMPARE(asker.bytesAvailable(), 0);
    };
    frm_Tp tp(hooks);
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    QVERIFY(!ran.contains("login"));
    // login is missing right after load() returns and shows up only once the queued request is
    // served by the event loop.
    QTRY_VERIFY(asker.canReadLine());
    QCOMPARE(asker.readLine().trimmed(), QByteArray("opened"));
    QCOMPARE(ran, QStringList({"connection", "compact", "version", "registry", "login"}));
    QVERIFY(dialogs.shown.isEmpty());
}

void FrmTpTest::requestOfCopyEndedInStartupIsDropped() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    // The first copy ends in its start-up (a newer database): the asker finds no answer and
    // takes the program folder itself.
    TrayHooks hooks = hooksWithArea(folder.path(), &ran, false);
    // The answer starts as Opened, so a final None shows that ask() really ran and got no answer,
    // rather than never running.
    InstanceChannel::Answer answer = InstanceChannel::Answer::Opened;
    hooks.checkDatabaseVersion = [&] {
        // The ask is posted so that it runs inside the event processing of qWait during start-up.
        // ExitProgram at 100 ms ends the copy while the request is pending.
        QTimer::singleShot(0, [&] {
            answer = InstanceChannel(folder.file("QvBackupDatabase.mdb")).ask(500, 5000);
        });
        QTimer::singleShot(100, [&] { ExitProgram(); });
        QTest::qWait(300);
        // Returning true ends load() as a newer database would, so the pending request is never
        // served.
        return true;
    };
    frm_Tp tp(hooks);
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Ended);
    QCOMPARE(answer, InstanceChannel::Answer::None);
    QVERIFY(!ran.contains("login"));
}

// A socket file that nobody listens on must neither make load() wait nor make it believe a copy is
// running. The host must reuse the path and listen within 1.5 s.
void FrmTpTest::staleSocketOfKilledCopyDoesNotBlock() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    const QString socket = InstanceChannel::socketPathFor(folder.file("QvBackupDatabase.mdb"));
    leaveStaleSocket(socket);

    QStringList ran;
    QElapsedTimer took;
    took.start();
    frm_Tp tp(hooksWithArea(folder.path(), &ran, false));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    QVERIFY(took.elapsed() < 1500);
    QVERIFY(tp.channel()->isListening());
    QCOMPARE(tp.channel()->socketPath(), socket);
    ran.clear();
    // Asking its own channel reaches the host. With no notification area the answer is Opened and
    // the login window opens.
    QCOMPARE(InstanceChannel(folder.file("QvBackupDatabase.mdb")).ask(2000),
             InstanceChannel::Answer::Opened);
    QCOMPARE(ran, QStringList{"login"});

    // Ended through "退出", the copy leaves no socket behind.
    ExitProgram();
    // The exit path removes the socket file, so the next start finds no leftover.
    QVERIFY(!QFileInfo::exists(socket));
}

void FrmTpTest::channelIsPrivateAndNamedShort() {
    test::TempFolder folder;
    // However long the folder's name, the socket's name stays short and is the same for the
    // same database.
    const QString deep =
        folder.path() + "/" + QString(200, QChar(0x5907)) + "/QvBackupDatabase.mdb";
    const QString path = InstanceChannel::socketPathFor(deep);
    QVERIFY(QFile::encodeName(path).size() < 100);
    QCOMPARE(InstanceChannel::socketPathFor(deep), path);
    QVERIFY(InstanceChannel::socketPathFor(folder.file("QvBackupDatabase.mdb")) != path);

    InstanceChannel channel(folder.file("QvBackupDatabase.mdb"));
    // The callback returning true reports an icon, which is why ask() below answers HasIcon.
    QVERIFY(channel.listen([] { return true; }));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(channel.socketPath()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 077, 0u); // no one but the user may connect
    QCOMPARE(info.st_uid, ::getuid());
    QCOMPARE(channel.ask(2000), InstanceChannel::Answer::HasIcon);
}

void FrmTpTest::lockOfDeadCopyIsTakenOver() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    // A copy that was killed leaves its lock file behind, naming a process that is gone.
    QProcess dead;
    // Runs true and waits for it to finish, so deadPid names a process that no longer exists.
    dead.start("true", {});
    QVERIFY(dead.waitForStarted());
    const qint64 deadPid = dead.processId();
    QVERIFY(dead.waitForFinished());
    const QString lockPath = InstanceLock::lockPathFor(folder.path());
    QVERIFY(lockPath.startsWith(folder.path()));
    // The lock file holds the dead pid and this host's name. load() must treat the lock as
    // abandoned, start as Running and show nothing.
    folder.write("Backup.lock", QByteArray::number(deadPid) + "\nBackup\n" +
                                    QSysInfo::machineHostName().toUtf8() + "\n");

    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    QVERIFY(dialogs.shown.isEmpty());
    // unload() is called explicitly so the taken-over lock is let go before the folder is removed.
    tp.unload();
}

void FrmTpTest::menuEntriesInOrderRunTheirCommands() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    ran.clear();

    QStringList names, captions;
    for (QAction* action : tp.popupMenu()->actions()) {
        names << action->objectName();
        // Separators are recorded as "-" so the whole menu layout can be compared in one list.
        captions << (action->isSeparator() ? QString("-") : action->text());
    }
    QCOMPARE(names, QStringList({"mnu_About", "mnu_Help", "mnu_Line1", "mnu_Open",
                                 "mnu_ModifyPassword", "mnu_Add", "mnu_Line2", "mnu_Exit"}));
    QCOMPARE(captions,
             QStringList({"关于", "帮助", "-", "备份设置", "修改登录密码", "新增", "-", "退出"}));
    QCOMPARE(tp.popupMenu()->title(), QString("文件"));

    // Only the entries that end in a hook are triggered here. Help and exit have tests of their
    // own.
    for (const char* name : {"mnu_About", "mnu_Open", "mnu_ModifyPassword", "mnu_Add"})
        menuEntry(tp, name)->trigger();
    QCOMPARE(ran, QStringList({"about", "login", "password", "add"}));
    QCOMPARE(programEnds_, 0);
    QVERIFY(dialogs.shown.isEmpty());
}

// There are three help cases. With no Help.chm the host's own help window opens at index.html.
// With the file, the opener receives its file URL. With no pages and a failing opener, one message
// is shown.
void FrmTpTest::helpOpensHelpFileOrSaysItCannot() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    QList<QUrl> opened;
    SetHelpOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });

    // No Help.chm in the folder: the same pages in the program's own window, at the start page.
    menuEntry(tp, "mnu_Help")->trigger();
    QVERIFY(opened.isEmpty());
    auto* own = qobject_cast<frm_Help*>(FindWindow("frm_Help"));
    QVERIFY(own && own->isVisible());
    QCOMPARE(own->currentPage(), QString("index.html"));
    own->close();
    // Deferred deletions are delivered, so a window deleted on close is gone before FindWindow is
    // checked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Only the file's presence counts here, so any content will do.
    folder.write("Help.chm", "ITSF");
    menuEntry(tp, "mnu_Help")->trigger();
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(folder.file("Help.chm"))}));
    QVERIFY(!FindWindow("frm_Help"));

    // Pointing the pages at a path that does not exist, together with an opener that fails, leaves
    // no way to show help. The pages path is reset straight away so later tests are unaffected.
    SetHelpPages(folder.file("no pages"));
    SetHelpOpener([](const QUrl&) { return false; });
    menuEntry(tp, "mnu_Help")->trigger();
    SetHelpPages({});
    QCOMPARE(dialogs.texts(), QStringList({"无法打开帮助文件！"}));
    QCOMPARE(dialogs.shown.at(0).title, QString("Quorvel"));
    QCOMPARE(dialogs.shown.at(0).icon, ui::MessageIcon::NoIcon);
}

void FrmTpTest::exitRemovesIconAndEndsProgram() {
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    // The host is held in a unique_ptr so it can be destroyed mid-test, and the test can then show
    // that its lock is released.
    auto tp = std::make_unique<frm_Tp>(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp->load(), frm_Tp::LoadResult::Running);
    QVERIFY(tp->trayIcon()->isVisible());

    menuEntry(*tp, "mnu_Exit")->trigger();
    QCOMPARE(ExitingFlag, ExitingFlagExiting);
    QCOMPARE(programEnds_, 1);
    // Exit hides the icon and stops timer1 on its own, before the host is destroyed.
    QVERIFY(!tp->trayIcon()->isVisible());
    QVERIFY(!tp->timer1()->isActive());
    QVERIFY(dialogs.shown.isEmpty());

    // The folder is free for the next start once the host is gone.
    tp.reset();
    InstanceLock next(folder.path());
    QVERIFY(next.tryLock());
}

void FrmTpTest::missingNotificationAreaIsToldAndBackupsGoOn() {
    // This case needs a desktop with no tray, because it uses no notificationArea hook and relies
    // on the real availability.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has a notification area");
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    // QTRY is used because the notice may appear only after load() has returned.
    QTRY_COMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown.at(0).text.contains("通知区域"));
    // It tells the way in: starting the program again.
    QVERIFY(dialogs.shown.at(0).text.contains("再次启动 Quorvel"));
    QVERIFY(dialogs.shown.at(0).text.contains("退出程序"));
    QVERIFY(!HasNotificationIcon());
    QCOMPARE(dialogs.shown.at(0).title, QString("提示"));
    QCOMPARE(dialogs.shown.at(0).icon, ui::MessageIcon::Information);
    QCOMPARE(programEnds_, 0);
    // Backups go on without an icon: the tick still loads the main window hidden.
    tp.timer1()->start(1);
    QTRY_COMPARE(ran.count("main hidden"), 1);
}

void FrmTpTest::terminationSignalEndsProgramThroughExit_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void FrmTpTest::terminationSignalEndsProgramThroughExit() {
    QFETCH(int, signal);
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    frm_Tp tp(recordingHooks(folder.path(), &ran));
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);

    // Twice: the second request arrives while the program is already ending.
    ::raise(signal);
    ::raise(signal);
    QCOMPARE(programEnds_, 0); // nothing happens inside the handler itself
    QTRY_COMPARE(programEnds_, 1);
    QCOMPARE(ExitingFlag, ExitingFlagExiting);
    QVERIFY(!tp.trayIcon()->isVisible());
    QTest::qWait(10);
    // After the handled exit, 10 more ms of events must not add a second end.
    QCOMPARE(programEnds_, 1);
}

void FrmTpTest::iconShowsCopiesAndFailures() {
    // PrivateRegistry keeps the registry writes of this run apart from others.
    test::PrivateRegistry registry;
    test::TempFolder folder;
    test::FakeDialogService dialogs;
    QStringList ran;
    BackupQueue queue;
    QWidget mainWindow;
    TrayHooks hooks = recordingHooks(folder.path(), &ran);
    // The host watches this queue and this window, which lets the test drive backups and the
    // window's visibility directly.
    hooks.backupQueue = [&queue] { return &queue; };
    hooks.mainWindow = [&mainWindow] { return &mainWindow; };
    frm_Tp tp(hooks);
    QCOMPARE(tp.load(), frm_Tp::LoadResult::Running);
    tp.timer1()->start(1);
    QTRY_COMPARE(ran.count("main hidden"), 1);
    // cacheKey gives a stable identity for the normal icon, so a warning icon shows up as a
    // different key.
    const qint64 normalIcon = tp.trayIcon()->icon().cacheKey();

    const auto runOf = [&](qint64 number, const QString& name, const QString& source) {
        BackupRun run;
        run.jobNumber = number;
        run.fileName = name;
        run.source = source;
        run.target = folder.file("bak/" + name);
        return run;
    };
    const auto runToEnd = [&](const BackupRun& run) {
        QSignalSpy finished(&queue, &BackupQueue::runFinished);
        QVERIFY(queue.enqueue(run));
        QVERIFY(finished.wait(20000));
    };

    // While a copy runs the tip says what and how far.
    QStringList tips;
    // A tip is sampled at every progressChanged, so the list holds exactly one tip per progress
    // step of the 3000-byte file.
    connect(&queue, &BackupQueue::progressChanged, this, [&] { tips << tp.trayIcon()->toolTip(); });
    const QString report = folder.write("report.xls", QByteArray(3000, 'r'));
    runToEnd(runOf(1, "report.xls", report));
    QCOMPARE(tips,
             (QStringList{"Quorvel — 正在备份 report.xls 34%", "Quorvel — 正在备份 report.xls 68%",
                          "Quorvel — 正在备份 report.xls 100%"}));
    QCOMPARE(tp.trayIcon()->toolTip(), QString("Quorvel"));
    QVERIFY(!tp.showsWarning());

    // A job starts failing: one notification with its text, the warning icon and tip, however
    // often it fails.
    for (int turn = 0; turn < 3; ++turn)
        runToEnd(runOf(2, "gone.xls", folder.file("gone.xls")));
    QCOMPARE(tp.notifications().size(), 1);
    QCOMPARE(tp.notifications()[0].first, QString("Quorvel"));
    QVERIFY(tp.notifications()[0].second.contains(folder.file("gone.xls")));
    QVERIFY(tp.showsWarning());
    QVERIFY(tp.trayIcon()->icon().cacheKey() != normalIcon);
    QCOMPARE(tp.trayIcon()->toolTip(), QString("Quorvel — 备份失败：gone.xls"));
    QCOMPARE(dialogs.noticeKeys.count(BackupQueue::noticeKey(2)), 1);

    // The user opens the job list: the icon is normal again; the job still failing does not
    // raise it again.
    mainWindow.show();
    QVERIFY(!tp.showsWarning());
    QCOMPARE(tp.trayIcon()->toolTip(), QString("Quorvel"));
    runToEnd(runOf(2, "gone.xls", folder.file("gone.xls")));
    QVERIFY(!tp.showsWarning());
    QCOMPARE(tp.notifications().size(), 1);

    // Once it has succeeded, a new failure is told again; a success of every failed job ends
    // the warning.
    folder.write("gone.xls", "back");
    runToEnd(runOf(2, "gone.xls", folder.file("gone.xls")));
    QFile::remove(folder.file("gone.xls"));
    runToEnd(runOf(2, "gone.xls", folder.file("gone.xls")));
    QCOMPARE(tp.notifications().size(), 2);
    QVERIFY(tp.showsWarning());
    folder.write("gone.xls", "back");
    runToEnd(runOf(2, "gone.xls", folder.file("gone.xls")));
    QVERIFY(!tp.showsWarning());
    QCOMPARE(tp.trayIcon()->toolTip(), QString("Quorvel"));
}

QTEST_MAIN(FrmTpTest)
#include "test_frm_tp.moc"
