#pragma once

#include "backup/tray/InstanceChannel.h"
#include "backup/tray/InstanceLock.h"
#include "backup/tray/TrayHooks.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace Ui {
class frm_Tp;
}

namespace qv {

class BackupQueue;
class ExitSignals;
class FailureWatch;
struct BackupRun;

// The hidden host window of the program: it runs the start-up sequence, holds the notification
// icon with its pop-up menu, and loads the main window hidden one second after start-up. It is
// never shown.
class frm_Tp : public QWidget {
    Q_OBJECT
public:
    enum class LoadResult {
        Running,        // the icon is up (or the user was told there is no notification area)
        AlreadyRunning, // another copy holds the program folder: told the user, nothing else ran
        Ended,          // a start-up step ended the program through ExitProgram
    };

    explicit frm_Tp(TrayHooks hooks, QWidget* parent = nullptr);
    ~frm_Tp() override;

    // The start-up sequence. Run once, before the event loop.
    LoadResult load();
    // Removes the icon and stops the timer; the host stays usable for nothing else. Called by
    // ExitProgram in its unload order and when the window closes.
    void unload();

    QMenu* popupMenu() const { return mnu_File; }
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }
    QTimer* timer1() const { return Timer1; }
    // The channel on which a second start reaches this copy: it listens from the moment the
    // lock is taken and holds what it is asked until start-up is done.
    InstanceChannel* channel() const { return channel_; }

    // True while the icon is up in a notification area the desktop has.
    bool hasNotificationIcon() const;

    // The image of the notification icon.
    static QIcon programIcon();
    // The same image marked with a warning sign, shown while a failure waits to be seen.
    static QIcon warningIcon();

    // Shows the queue's copies in the icon's tip and its failures by the icon and a
    // notification; opening `mainWindow` counts as having seen them. Done once the main window
    // is loaded; callable again with another queue (tests).
    void watchBackups(BackupQueue* queue, QWidget* mainWindow);
    FailureWatch* failureWatch() const { return failures_; }
    // True while the icon shows the warning variant.
    bool showsWarning() const;
    // The notifications raised so far (title, text), newest last.
    QList<QPair<QString, QString>> notifications() const { return notifications_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void addNotificationIcon();
    void checkNotificationArea();
    void onTimer1();
    void onHelp();
    void onExitSignal(int signal);
    void updateTip();
    void notifyFailure(const BackupRun& run);
    QString databasePath() const;
    bool notificationAreaAvailable() const;
    InstanceChannel::Answer askRunningCopy();
    void listenForSecondStarts();

    std::unique_ptr<Ui::frm_Tp> ui;
    TrayHooks hooks_;
    InstanceLock lock_;
    QTimer* Timer1 = nullptr;
    QMenu* mnu_File = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    ExitSignals* exitSignals_ = nullptr;
    InstanceChannel* channel_ = nullptr;
    bool unloaded_ = false;
    FailureWatch* failures_ = nullptr;
    QList<QMetaObject::Connection> queueLinks_;
    QPointer<QWidget> watchedWindow_;
    QString copying_; // file name of the running copy, empty when none
    int copyPercent_ = 0;
    QList<QPair<QString, QString>> notifications_;
};

} // namespace qv
