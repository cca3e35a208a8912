#pragma once

#include "platform/ui/DialogService.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace qv::test {

// Stands in for real boxes: answers are queued before the code under test runs, and every box
// and dialog that was asked for is recorded. Installs itself for its lifetime.
class FakeDialogService : public qv::ui::DialogService {
public:
    FakeDialogService();
    ~FakeDialogService() override;
    FakeDialogService(const FakeDialogService&) = delete;
    FakeDialogService& operator=(const FakeDialogService&) = delete;

    int message(const qv::ui::MessageBoxRequest& request) override;
    QString fileDialog(const qv::ui::FileDialogRequest& request) override;
    // Recorded in `shown` like a box, and its key in `noticeKeys`, unless a notice of the same
    // key is still open (see closeNotices). Nothing is answered.
    void notice(const qv::ui::MessageBoxRequest& request, const QString& key = QString()) override;
    // The user closes every open notice.
    void closeNotices() { openNotices.clear(); }

    // Next answers to message boxes, in order (MessageResult values). When none is queued the
    // box is answered with its first button (OK, Yes, Retry, Abort).
    QQueue<int> answers;
    // Next answers to file dialogs, in order; an empty text is a cancelled dialog. When none is
    // queued the dialog counts as cancelled.
    QQueue<QString> fileAnswers;

    QList<qv::ui::MessageBoxRequest> shown;
    QList<qv::ui::FileDialogRequest> fileRequests;
    // The notices among them (also in `shown`), in order, and the key of each.
    QList<qv::ui::MessageBoxRequest> notices;
    QStringList noticeKeys;
    // Keys of the notices that are still open.
    QStringList openNotices;

    // Texts of every box shown so far, for compact assertions.
    QStringList texts() const;
    void clear();
};

} // namespace qv::test
