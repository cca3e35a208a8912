/*
 * Writes each message box, notice and file dialog as one line in a log file instead of showing it
 * on screen. A line holds the title, the icon name and the text, separated by tabs. A message box
 * answers as if its first button were pressed, notices ignore their key, and every file dialog
 * reports a cancel.
 */
#include "platform/ui/LogDialogService.h"

#include <QFile>

namespace qv::ui {

namespace {

QString iconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QStringLiteral("information");
    case MessageIcon::Exclamation:
        return QStringLiteral("exclamation");
    case MessageIcon::Critical:
        return QStringLiteral("critical");
    case MessageIcon::Question:
        return QStringLiteral("question");
    case MessageIcon::NoIcon:
        break;
    }
    return QStringLiteral("none");
}

// Yes for the Yes/No kinds, Retry for Retry/Cancel, Abort for Abort/Retry/Ignore, and OK
// otherwise.
int firstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return ResultYes;
    case MessageButtons::RetryCancel:
        return ResultRetry;
    case MessageButtons::AbortRetryIgnore:
        return ResultAbort;
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        break;
    }
    return ResultOk;
}

// Backslashes are doubled first so that the escapes added next stay distinct from backslashes in
// the text; this keeps each box on one line, with tabs only between fields.
QString oneLine(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

} // namespace

LogDialogService::LogDialogService(const QString& path) : path_(path) {}

QString LogDialogService::line(const MessageBoxRequest& request) {
    return oneLine(request.title) + QLatin1Char('\t') + iconName(request.icon) + QLatin1Char('\t') +
           oneLine(request.text);
}

int LogDialogService::message(const MessageBoxRequest& request) {
    append(line(request));
    return firstButton(request.buttons);
}

void LogDialogService::notice(const MessageBoxRequest& request, const QString& key) {
    Q_UNUSED(key)
    append(line(request));
}

QString LogDialogService::fileDialog(const FileDialogRequest& request) {
    append(QStringLiteral("file dialog\tnone\t") + oneLine(request.title));
    // The empty path is the cancelled answer.
    return {};
}

void LogDialogService::append(const QString& line) {
    // Opened per line so that a watcher sees each box at once, even if the program dies later.
    QFile file(path_);
    // When the file cannot be opened, the line is dropped and the box still returns its answer.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

} // namespace qv::ui
