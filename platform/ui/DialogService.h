#pragma once

#include <QString>

// The one door through which every message box and file dialog of the program and of both
// component libraries passes. The library is shared, so a service installed by a test is the one
// that the libraries loaded at run time see as well.
namespace qv::ui {

enum class MessageIcon { NoIcon, Information, Exclamation, Critical, Question };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The pressed button, numbered as the classic message box numbers them.
enum MessageResult : int {
    ResultNone = 0,
    ResultOk = 1,
    ResultCancel = 2,
    ResultAbort = 3,
    ResultRetry = 4,
    ResultIgnore = 5,
    ResultYes = 6,
    ResultNo = 7,
};

struct MessageBoxRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::NoIcon;
    MessageButtons buttons = MessageButtons::Ok;
};

struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString directory;
    QString fileName;
    QString filter; // Qt form: "desc (*.a *.b);;desc (*)"
};

class DialogService {
public:
    virtual ~DialogService();
    // Shows a modal message box; returns the pressed button (MessageResult).
    virtual int message(const MessageBoxRequest& request) = 0;
    // Shows a modal file dialog; returns the chosen path, empty when cancelled.
    virtual QString fileDialog(const FileDialogRequest& request) = 0;
    // Shows a box that nothing waits for (always with an OK button) and returns at once. While a
    // notice shown under the same non-empty key is still open, no second one opens. A service
    // that can't show one without waiting shows a box (the default).
    virtual void notice(const MessageBoxRequest& request, const QString& key = QString());
};

// The service in use: the Qt implementation unless another has been installed.
DialogService& dialogs();
// Installs a service (not owned); nullptr restores the Qt implementation.
void setDialogService(DialogService* service);

// Shortcut for dialogs().message(...).
int showMessage(const QString& text, const QString& title, MessageIcon icon,
                MessageButtons buttons = MessageButtons::Ok);

// Shortcut for dialogs().notice(...): a box that nobody has to answer, at most one per key.
void showNotice(const QString& text, const QString& title, MessageIcon icon,
                const QString& key = QString());

// While one lives, every message box shown on this thread becomes a notice under `key`, also the
// boxes of the component libraries: work that runs with nobody to answer (a scheduled backup)
// shows its failures without stopping. A box that asks a question gets its cancelling answer
// (No, Cancel, Abort) at once. Scopes nest; the innermost key counts.
class NoticeScope {
public:
    explicit NoticeScope(const QString& key);
    ~NoticeScope();
    NoticeScope(const NoticeScope&) = delete;
    NoticeScope& operator=(const NoticeScope&) = delete;

    // True while a scope is alive.
    static bool active();

private:
    QString previousKey_;
    bool previousActive_;
};

// Turns a filter of the form "desc|pattern|desc|pattern" (patterns separated by ';') into Qt's
// "desc (pattern pattern);;desc (pattern)". The pattern "*.*" becomes "*", so that names
// without a dot match too.
QString classicFilterToQt(const QString& filter);

} // namespace qv::ui
