/*
 * Chooses the dialog service in use and routes the free helpers through it. dialogs() prefers an
 * installed service, then a log-file service when QV_DIALOG_LOG is set, then a Qt one; the last
 * two are each made once, on first use. NoticeScope sets two file-level values that showMessage
 * consults, so every box becomes a notice under the scope's key and returns an answer at once.
 * classicFilterToQt converts file-dialog filter strings.
 */
#include "platform/ui/DialogService.h"

#include "platform/ui/LogDialogService.h"
#include "platform/ui/QtDialogService.h"

#include <QStringList>

namespace qv::ui {

namespace {
DialogService* installed = nullptr;
// Boxes are shown on the user-interface thread only, so plain values do.
bool noticeScopeActive = false;
QString noticeScopeKey;

// The answer a scoped box returns instead of waiting: Cancel where there is a Cancel button, No
// for Yes/No, Abort for Abort/Retry/Ignore, and OK for a lone OK.
int cancellingAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return ResultCancel;
    case MessageButtons::YesNo:
        return ResultNo;
    case MessageButtons::AbortRetryIgnore:
        return ResultAbort;
    case MessageButtons::Ok:
        break;
    }
    return ResultOk;
}
} // namespace

DialogService::~DialogService() = default;

// The default shows the box with only an OK button through message, so it does wait; the key plays
// no part.
void DialogService::notice(const MessageBoxRequest& request, const QString& key) {
    Q_UNUSED(key)
    MessageBoxRequest box = request;
    box.buttons = MessageButtons::Ok;
    message(box);
}

DialogService& dialogs() {
    if (installed)
        return *installed;
    // A harness driving the real program reads the boxes from a file instead of a screen.
    static const QString logPath = qEnvironmentVariable("QV_DIALOG_LOG");
    // The variable is read once per process, so changing it later has no effect.
    if (!logPath.isEmpty()) {
        static LogDialogService logService(logPath);
        return logService;
    }
    static QtDialogService qtService;
    return qtService;
}

void setDialogService(DialogService* service) {
    // The service is not owned, so the caller keeps it alive while it is installed; nullptr hands
    // the choice back to dialogs().
    installed = service;
}

int showMessage(const QString& text, const QString& title, MessageIcon icon,
                MessageButtons buttons) {
    // Inside a scope, the box is shown with only an OK button and the caller gets the cancelling
    // answer, never a button it chose.
    if (noticeScopeActive) {
        dialogs().notice({text, title, icon, MessageButtons::Ok}, noticeScopeKey);
        return cancellingAnswer(buttons);
    }
    return dialogs().message({text, title, icon, buttons});
}

void showNotice(const QString& text, const QString& title, MessageIcon icon, const QString& key) {
    dialogs().notice({text, title, icon, MessageButtons::Ok}, key);
}

// Saves the outer scope's key and flag for the destructor to restore, which is what lets scopes
// nest.
NoticeScope::NoticeScope(const QString& key)
    : previousKey_(noticeScopeKey), previousActive_(noticeScopeActive) {
    noticeScopeKey = key;
    noticeScopeActive = true;
}

NoticeScope::~NoticeScope() {
    noticeScopeKey = previousKey_;
    noticeScopeActive = previousActive_;
}

bool NoticeScope::active() {
    return noticeScopeActive;
}

QString classicFilterToQt(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Reads pairs of description and patterns, dropping an odd trailing piece. Example:
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& raw : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = raw.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        entries << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace qv::ui
