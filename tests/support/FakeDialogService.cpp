/*
 * Records every message, notice and file dialog request made by the code under test, and answers
 * from queues the test fills in advance. The constructor installs the object as the dialog service
 * and the destructor sets the service to null, so destroying any fake leaves no service installed.
 */
#include "FakeDialogService.h"

namespace qv::test {

using qv::ui::MessageButtons;

FakeDialogService::FakeDialogService() {
    qv::ui::setDialogService(this);
}

FakeDialogService::~FakeDialogService() {
    qv::ui::setDialogService(nullptr);
}

int FakeDialogService::message(const qv::ui::MessageBoxRequest& request) {
    shown.append(request);
    if (!answers.isEmpty())
        return answers.dequeue();
    // With no queued answer, the box is answered with its first button; Ok and OkCancel fall
    // through to ResultOk.
    switch (request.buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return qv::ui::ResultYes;
    case MessageButtons::RetryCancel:
        return qv::ui::ResultRetry;
    case MessageButtons::AbortRetryIgnore:
        return qv::ui::ResultAbort;
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        break;
    }
    return qv::ui::ResultOk;
}

void FakeDialogService::notice(const qv::ui::MessageBoxRequest& request, const QString& key) {
    // A keyed notice is skipped while one with the same key is open. An empty key is neither
    // deduplicated nor tracked.
    if (!key.isEmpty() && openNotices.contains(key))
        return;
    shown.append(request);
    notices.append(request);
    noticeKeys.append(key);
    if (!key.isEmpty())
        openNotices.append(key);
}

QString FakeDialogService::fileDialog(const qv::ui::FileDialogRequest& request) {
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList FakeDialogService::texts() const {
    QStringList out;
    for (const auto& box : shown)
        out << box.text;
    return out;
}

// Resets the queues, the records and the open notice keys, so the same fake can serve a further
// phase of a test.
void FakeDialogService::clear() {
    answers.clear();
    fileAnswers.clear();
    shown.clear();
    fileRequests.clear();
    notices.clear();
    noticeKeys.clear();
    openNotices.clear();
}

} // namespace qv::test
