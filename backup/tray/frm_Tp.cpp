/*
 * Runs the program's start-up as a hidden host window. load() takes the single-copy lock or asks
 * the running copy through an InstanceChannel. It then listens with requests held, runs the
 * start-up hooks, shows the tray icon and releases the held requests. One second later, onTimer1
 * loads the main window and wires the backup queue: run signals feed the tip, and through
 * FailureWatch they drive the warning icon and notifications. Showing the watched main window
 * acknowledges failures. unload() runs its body only once and is reached from ExitProgram,
 * closeEvent and the destructor.
 */
#include "backup/tray/frm_Tp.h"

#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/FailureWatch.h"
#include "backup/tray/ExitSignals.h"
#include "backup/ui/WindowCommon.h"
#include "platform/ui/DialogService.h"
#include "ui_frm_Tp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace qv {

frm_Tp::frm_Tp(TrayHooks hooks, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::frm_Tp>()), hooks_(std::move(hooks)),
      lock_(hooks_.programFolder) {
    ui->setupUi(this);
    // A tool window stays off the task list even if something ever shows it.
    setWindowFlag(Qt::Tool);
    ui->Picture1->setPixmap(programIcon().pixmap(32, 32));

    // Single-shot timer: load() starts it with 1000 ms, and onTimer1 sets the interval back to 0.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &frm_Tp::onTimer1);

    buildMenu();

    failures_ = new FailureWatch(this);
    connect(failures_, &FailureWatch::startedFailing, this, &frm_Tp::notifyFailure);
    // Until addNotificationIcon creates the icon, only the tip is updated, and that returns at
    // once without an icon.
    connect(failures_, &FailureWatch::warningChanged, this, [this](bool warning) {
        if (trayIcon_)
            trayIcon_->setIcon(warning ? warningIcon() : programIcon());
        updateTip();
    });
}

frm_Tp::~frm_Tp() {
    unload();
    // Unregistering stops ExitProgram from calling into a destroyed host. The icon query is
    // cleared only by the copy that set it in load(), which is the one holding the lock.
    RegisterUnloadHandler(QStringLiteral("frm_Tp"), {});
    if (lock_.isLocked())
        SetNotificationIconQuery({});
}

QIcon frm_Tp::programIcon() {
    QIcon icon = ApplicationIcon();
    // A null application icon, or one without sizes, falls back to the style's drive icon.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    return icon;
}

QIcon frm_Tp::warningIcon() {
    const QIcon base = programIcon();
    const QIcon sign = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = base.pixmap(size, size);
        // Sizes the base image cannot produce are left out of the warning icon.
        if (pixmap.isNull())
            continue;
        QPainter painter(&pixmap);
        // The badge is about 5/9 of the size, rounded: 16 gives 9, 32 gives 18 and 64 gives 36. It
        // is drawn in the bottom-right corner.
        const int badge = (size * 5 + 8) / 9;
        painter.drawPixmap(size - badge, size - badge, sign.pixmap(badge, badge));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

bool frm_Tp::showsWarning() const {
    return failures_->warning();
}

void frm_Tp::watchBackups(BackupQueue* queue, QWidget* mainWindow) {
    // Earlier links and the earlier event filter are removed, so a second call does not double the
    // updates.
    for (const QMetaObject::Connection& link : queueLinks_)
        disconnect(link);
    queueLinks_.clear();
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = mainWindow;
    if (watchedWindow_)
        watchedWindow_->installEventFilter(this);
    copying_.clear();
    if (queue) {
        queueLinks_ << connect(queue, &BackupQueue::runStarted, this, [this](const BackupRun& run) {
            // The tip names the file, or the source when the file name is blank.
            copying_ = run.fileName.trimmed().isEmpty() ? run.source : run.fileName.trimmed();
            copyPercent_ = 0;
            updateTip();
        });
        queueLinks_ << connect(queue, &BackupQueue::progressChanged, this,
                               [this](const BackupRun&, int percent) {
                                   // An unchanged percentage skips the tip update.
                                   if (percent == copyPercent_)
                                       return;
                                   copyPercent_ = percent;
                                   updateTip();
                               });
        queueLinks_ << connect(queue, &BackupQueue::runFinished, this,
                               [this](const BackupRun& run) {
                                   copying_.clear();
                                   // Runs that end while the program is exiting raise no warning
                                   // or notification.
                                   if (ExitingFlag != ExitingFlagExiting)
                                       failures_->runFinished(run);
                                   updateTip();
                               });
    }
    updateTip();
}

void frm_Tp::updateTip() {
    if (!trayIcon_)
        return;
    QString tip = QStringLiteral("Quorvel");
    // A running copy takes precedence in the tip over failures. One failure names its file;
    // several give their count.
    if (!copying_.isEmpty()) {
        tip += QStringLiteral(" — 正在备份 %1 %2%").arg(copying_).arg(copyPercent_);
    } else if (failures_->warning()) {
        const QList<BackupRun> failing = failures_->failing();
        if (failing.size() == 1)
            tip += QStringLiteral(" — 备份失败：%1").arg(failing.first().fileName.trimmed());
        else
            tip += QStringLiteral(" — %1 项备份失败").arg(failing.size());
    }
    // The tip is set only when it changes.
    if (trayIcon_->toolTip() != tip)
        trayIcon_->setToolTip(tip);
}

void frm_Tp::notifyFailure(const BackupRun& run) {
    const QString title = QStringLiteral("Quorvel");
    // The notification is recorded even when it cannot be shown.
    notifications_.append({title, run.error});
    // Without a notification service the warning icon and the tip still tell it.
    if (trayIcon_ && trayIcon_->isVisible() && QSystemTrayIcon::supportsMessages())
        trayIcon_->showMessage(title, run.error, QSystemTrayIcon::Warning, 15000);
}

bool frm_Tp::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on unchanged; only the acknowledgement is added.
    if (watched == watchedWindow_ && event->type() == QEvent::Show)
        failures_->acknowledge();
    return QWidget::eventFilter(watched, event);
}

void frm_Tp::buildMenu() {
    mnu_File = new QMenu(QStringLiteral("文件"), this);
    mnu_File->setObjectName(QStringLiteral("mnu_File"));
    const auto entry = [this](const char* name, const QString& caption, auto slot) {
        QAction* action = mnu_File->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const auto separator = [this](const char* name) {
        mnu_File->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    // An empty hook leaves its menu entry doing nothing.
    const auto call = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    entry("mnu_About", QStringLiteral("关于"), [this, call] { call(hooks_.showAbout); });
    entry("mnu_Help", QStringLiteral("帮助"), [this] { onHelp(); });
    separator("mnu_Line1");
    entry("mnu_Open", QStringLiteral("备份设置"), [this, call] { call(hooks_.showLogin); });
    entry("mnu_ModifyPassword", QStringLiteral("修改登录密码"),
          [this, call] { call(hooks_.showPasswordChange); });
    entry("mnu_Add", QStringLiteral("新增"), [this, call] { call(hooks_.showAddJob); });
    separator("mnu_Line2");
    entry("mnu_Exit", QStringLiteral("退出"), [] { ExitProgram(); });
}

frm_Tp::LoadResult frm_Tp::load() {
    if (!lock_.tryLock()) {
        // Without an icon the running copy opens its settings, and that is all the user wanted.
        const InstanceChannel::Answer answer = askRunningCopy();
        // askRunningCopy may have taken the lock if the other copy went away; in that case this
        // copy goes on as the running one.
        if (!lock_.isLocked()) {
            // The user is told on HasIcon and on None; Opened already showed them the settings.
            if (answer != InstanceChannel::Answer::Opened)
                ui::showMessage(windowTitle() + QStringLiteral(" 已经在进行！"),
                                QStringLiteral("提示"), ui::MessageIcon::Exclamation,
                                ui::MessageButtons::Ok);
            unload();
            return LoadResult::AlreadyRunning;
        }
    }
    // A second start made while this copy is still starting (its database steps can take long
    // on a loaded machine or a busy disk) is held and answered once the start-up is done.
    listenForSecondStarts();
    // The notification icon query is answered by this host from now on.
    SetNotificationIconQuery([this] { return hasNotificationIcon(); });

    SetHelpFile(QDir(hooks_.programFolder).filePath(QStringLiteral("Help.chm")));
    // ExitProgram calls unload through this handler.
    RegisterUnloadHandler(QStringLiteral("frm_Tp"), [this] { unload(); });
    // From here the program can be asked to end; the request waits for the event loop.
    exitSignals_ = new ExitSignals([this](int signal) { onExitSignal(signal); }, this);

    // An exception from any hook ends the program.
    try {
        if (hooks_.getConnectionString)
            hooks_.getConnectionString();
        if (hooks_.compactJobDatabase)
            hooks_.compactJobDatabase();
        // When the version check demands it, the program ends before any icon appears.
        if (hooks_.checkDatabaseVersion && hooks_.checkDatabaseVersion()) {
            ExitProgram();
            return LoadResult::Ended;
        }
        if (hooks_.writeProductInfo)
            hooks_.writeProductInfo();
        addNotificationIcon();
        // Held requests are released only after the icon exists, so they are told "icon" rather
        // than having the settings opened.
        if (channel_)
            channel_->setHolding(false);
        hide();
        // onTimer1 then loads the main window one second later.
        Timer1->start(1000);
        ApplyWindowColours(this);
    } catch (...) {
        ExitProgram();
        return LoadResult::Ended;
    }
    return LoadResult::Running;
}

void frm_Tp::addNotificationIcon() {
    trayIcon_ = new QSystemTrayIcon(programIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon_->setToolTip(QStringLiteral("Quorvel"));
    // The menu opens on the right button only; other clicks on the icon do nothing.
    trayIcon_->setContextMenu(mnu_File);
    trayIcon_->show();
    if (!notificationAreaAvailable())
        QTimer::singleShot(hooks_.trayGraceMs, this, &frm_Tp::checkNotificationArea);
}

void frm_Tp::checkNotificationArea() {
    if (unloaded_ || notificationAreaAvailable())
        return;
    // Without a notification area there is no icon and no menu. The backups still run, so the
    // program stays; the user must know why nothing appears and how to get in. The box waits for
    // nothing: a login window opened meanwhile stays usable.
    ui::showNotice(
        QStringLiteral("桌面没有通知区域，无法显示 Quorvel 的图标和菜单。\n"
                       "备份仍按时在后台进行。\n"
                       "再次启动 Quorvel（从应用程序菜单或它的程序文件）即可打开备份设置；"
                       "登录后可在主窗口的菜单“退出程序”结束程序。"),
        QStringLiteral("提示"), ui::MessageIcon::Information);
}

bool frm_Tp::notificationAreaAvailable() const {
    // A hook, when given, replaces the desktop query.
    return hooks_.notificationArea ? hooks_.notificationArea()
                                   : QSystemTrayIcon::isSystemTrayAvailable();
}

bool frm_Tp::hasNotificationIcon() const {
    // After unload this is false, so later second starts get the settings opened.
    return !unloaded_ && trayIcon_ && trayIcon_->isVisible() && notificationAreaAvailable();
}

QString frm_Tp::databasePath() const {
    if (hooks_.databasePath)
        return hooks_.databasePath();
    // With no hook, the database in the program folder is used.
    return QDir(hooks_.programFolder).filePath(QStringLiteral("QvBackupDatabase.mdb"));
}

InstanceChannel::Answer frm_Tp::askRunningCopy() {
    // The running copy listens from just after it took the lock and answers once its start-up
    // is done. Until it listens it is asked again; a copy that went away meanwhile leaves the
    // program folder to this one.
    const InstanceChannel channel(databasePath());
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // With the default 120000 ms and nothing elapsed, connecting may take 3000 ms and
        // answering 120000 ms. With 50 ms left, both limits become 200 ms.
        const int left = int(qMax<qint64>(0, hooks_.secondStartWaitMs - waited.elapsed()));
        const InstanceChannel::Answer answer =
            channel.ask(qBound(200, left, 3000), qMax(200, left));
        // Stops on any answer, once the lock is taken because the other copy left, or when the
        // wait is spent.
        if (answer != InstanceChannel::Answer::None || lock_.tryLock() ||
            waited.elapsed() >= hooks_.secondStartWaitMs)
            return answer;
        // A 100 ms pause with a running event loop separates the attempts.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

void frm_Tp::listenForSecondStarts() {
    // The channel is named from the same database path askRunningCopy uses, so later starts find
    // it.
    channel_ = new InstanceChannel(databasePath(), this);
    connect(channel_, &InstanceChannel::openRequested, this, [this] {
        if (hooks_.showLogin)
            hooks_.showLogin();
    });
    // Without the channel a second start says the program is running, as it always did.
    channel_->setHolding(true);
    channel_->listen([this] { return hasNotificationIcon(); });
}

void frm_Tp::onTimer1() {
    Timer1->stop();
    Timer1->setInterval(0);
    if (hooks_.loadMainHidden)
        hooks_.loadMainHidden();
    // Either hook may be empty or return null; watching starts only when at least one result
    // exists.
    BackupQueue* queue = hooks_.backupQueue ? hooks_.backupQueue() : nullptr;
    QWidget* window = hooks_.mainWindow ? hooks_.mainWindow() : nullptr;
    if (queue || window)
        watchBackups(queue, window);
}

void frm_Tp::onHelp() {
    // The help topic is chosen by this window's object name.
    ShowWindowHelp(objectName());
}

void frm_Tp::onExitSignal(int signal) {
    // Signals that arrive while the program is already exiting are ignored, so ExitProgram is not
    // entered again.
    Q_UNUSED(signal)
    if (ExitingFlag != ExitingFlagExiting)
        ExitProgram();
}

void frm_Tp::unload() {
    // Only the first call does anything, though ExitProgram, closeEvent and the destructor all
    // reach here.
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    if (channel_)
        channel_->close();
    if (trayIcon_)
        trayIcon_->hide();
}

void frm_Tp::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

} // namespace qv
