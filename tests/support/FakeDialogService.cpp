#include "FakeDialogService.h"

namespace qv::test {

using qv::ui::MessageButtons;

FakeDialogService::FakeDialogService() { qv::ui::setDialogService(this); }

FakeDialogService::~FakeDialogService() { qv::ui::setDialogService(nullptr); }

int FakeDialogService::message(const qv::ui::MessageBoxRequest& request) {
    shown.append(request);
    if (!answers.isEmpty())
        return answers.dequeue();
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

void FakeDialogService::clear() {
    answers.clear();
    fileAnswers.clear();
    shown.clear();
    fileRequests.clear();
}

} // namespace qv::test
