#pragma once

#include "platform/ui/DialogService.h"

namespace qv::ui {

// For runs of the real program under a test harness: every box is appended as one line to a file
// instead of being shown, and answered with its first button; file dialogs count as cancelled.
// Chosen when the environment variable QV_DIALOG_LOG names that file.
class LogDialogService : public DialogService {
public:
    explicit LogDialogService(const QString& path);
    int message(const MessageBoxRequest& request) override;
    QString fileDialog(const FileDialogRequest& request) override;
    // Logged like a box (the same line); as it is answered at once, none stays open.
    void notice(const MessageBoxRequest& request, const QString& key = QString()) override;

    // The line written for a box: title, icon name and text, tab-separated, line breaks as "\n".
    static QString line(const MessageBoxRequest& request);

private:
    void append(const QString& line);
    QString path_;
};

} // namespace qv::ui
