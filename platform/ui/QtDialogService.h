#pragma once

#include "platform/ui/DialogService.h"

#include <QHash>
#include <QPointer>

class QMessageBox;

namespace qv::ui {

// Real modal boxes and dialogs, owned by the active window; notices are boxes of their own. In a
// process without widgets nothing is shown: a box answers ResultNone, a file dialog an empty path
// (cancelled).
class QtDialogService : public DialogService {
public:
    int message(const MessageBoxRequest& request) override;
    QString fileDialog(const FileDialogRequest& request) override;
    // A non-modal box that deletes itself when closed and does not take the focus.
    void notice(const MessageBoxRequest& request, const QString& key = QString()) override;

private:
    QHash<QString, QPointer<QMessageBox>> openNotices_;
};

} // namespace qv::ui
