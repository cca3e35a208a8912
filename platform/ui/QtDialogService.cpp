/*
 * Shows the dialog service's requests as Qt widgets: the shared enums are translated into Qt's
 * icons and buttons, and Qt's answer is translated back into the service's result codes. Each
 * method first checks widgetsAvailable and quietly gives up when there is no QApplication. message
 * and fileDialog block in a modal dialog owned by the active window. notice shows a non-modal box
 * and, when it is given a key, remembers the box in openNotices_ so that a second notice with the
 * same key is dropped while the first is still open.
 */
#include "platform/ui/QtDialogService.h"

#include "platform/ui/WidgetHost.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qv::ui {

namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ok, and any value not listed, falls to a single OK button.
QMessageBox::StandardButtons toQtButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Any button Qt returns that is not listed here gives ResultNone.
int toResult(int qtButton) {
    switch (qtButton) {
    case QMessageBox::Ok:
        return ResultOk;
    case QMessageBox::Cancel:
        return ResultCancel;
    case QMessageBox::Abort:
        return ResultAbort;
    case QMessageBox::Retry:
        return ResultRetry;
    case QMessageBox::Ignore:
        return ResultIgnore;
    case QMessageBox::Yes:
        return ResultYes;
    case QMessageBox::No:
        return ResultNo;
    default:
        return ResultNone;
    }
}

} // namespace

int QtDialogService::message(const MessageBoxRequest& request) {
    if (!widgetsAvailable())
        return ResultNone;
    QMessageBox box(toQtIcon(request.icon), request.title, request.text,
                    toQtButtons(request.buttons), QApplication::activeWindow());
    // A box closed with its title-bar button counts as the dismissing button.
    if (request.buttons == MessageButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    return toResult(box.exec());
}

void QtDialogService::notice(const MessageBoxRequest& request, const QString& key) {
    if (!widgetsAvailable())
        return;
    if (!key.isEmpty()) {
        // QPointer becomes null once the box deletes itself on close, so a closed notice no longer
        // blocks its key; a key never seen also gives null.
        const QPointer<QMessageBox> open = openNotices_.value(key);
        if (open)
            return;
    }
    // No owner: the program usually has no visible window, and the box must not close with one.
    auto* box =
        new QMessageBox(toQtIcon(request.icon), request.title, request.text, QMessageBox::Ok);
    // The box frees itself when closed, because nothing else owns it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    if (!key.isEmpty())
        openNotices_.insert(key, box);
    box->show();
}

QString QtDialogService::fileDialog(const FileDialogRequest& request) {
    if (!widgetsAvailable())
        return {};
    QWidget* owner = QApplication::activeWindow();
    // The file name is joined to the folder with a slash, or stands alone when there is no folder:
    // folder "/tmp" with name "a.txt" starts the dialog at "/tmp/a.txt".
    QString start = request.directory;
    if (!request.fileName.isEmpty())
        start = start.isEmpty() ? request.fileName : start + QLatin1Char('/') + request.fileName;
    if (request.kind == FileDialogRequest::Save)
        return QFileDialog::getSaveFileName(owner, request.title, start, request.filter);
    return QFileDialog::getOpenFileName(owner, request.title, start, request.filter);
}

} // namespace qv::ui
