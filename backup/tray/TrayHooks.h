#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qv {

class BackupQueue;

// What the tray host runs at start-up and from its menu. The program fills it with the real
// steps and windows (ProgramHooks); tests give their own so that the host is seen alone.
struct TrayHooks {
    // The folder of the program: lock, help file.
    QString programFolder;
    // The job database: names the channel through which a second start reaches the running
    // copy. Empty: the database in the program folder.
    std::function<QString()> databasePath;

    // Start-up steps 4 to 7, in this order. A step that throws ends the program.
    std::function<void()> getConnectionString;
    std::function<void()> compactJobDatabase;
    std::function<bool()> checkDatabaseVersion; // true: the program must end at once
    std::function<void()> writeProductInfo;

    // One second after start-up: the main window, loaded without being shown.
    std::function<void()> loadMainHidden;

    // After loadMainHidden: the queue whose copies and failures the icon shows, and the window
    // whose opening means the user has seen a failure. Either may be empty or return null.
    std::function<BackupQueue*()> backupQueue;
    std::function<QWidget*()> mainWindow;

    // Menu commands.
    std::function<void()> showAbout;
    std::function<void()> showLogin;
    std::function<void()> showPasswordChange;
    std::function<void()> showAddJob;

    // How long a missing notification area may take to appear (the desktop may start it after
    // the program) before the user is told that there is no icon.
    int trayGraceMs = 5000;

    // Whether the desktop has a notification area; empty: ask the desktop.
    std::function<bool()> notificationArea;

    // How long a second start waits for the running copy's answer. The running copy holds the
    // program folder from its first step and answers once its start-up is done; a loaded
    // machine or a busy disk (each step ends in a flush to disk) can make that take tens of
    // seconds. Past it the second start says that the program is running.
    int secondStartWaitMs = 120000;
};

} // namespace qv
