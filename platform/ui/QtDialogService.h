#pragma once

#include "platform/ui/DialogService.h"

namespace qv::ui {

// Real modal boxes and dialogs, owned by the active window.
class QtDialogService : public DialogService {
public:
    int message(const MessageBoxRequest& request) override;
    QString fileDialog(const FileDialogRequest& request) override;
    // A box of its own, not modal, deleted when closed.
    void notice(const MessageBoxRequest& request) override;
};

} // namespace qv::ui
