#pragma once

#include "platform/ui/DialogService.h"

namespace qv::ui {

// Real modal boxes and dialogs, owned by the active window. In a process without widgets
// nothing is shown: a box answers ResultNone, a file dialog an empty path (cancelled).
class QtDialogService : public DialogService {
public:
    int message(const MessageBoxRequest& request) override;
    QString fileDialog(const FileDialogRequest& request) override;
    // A box of its own, not modal, deleted when closed.
    void notice(const MessageBoxRequest& request) override;
};

} // namespace qv::ui
