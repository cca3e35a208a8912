#pragma once

#include "backup/ui/JobEditor.h"

// The job editor in add mode: inserts a new job.
class frm_Add : public JobEditor {
    Q_OBJECT
public:
    // Runs the window's load. `main` is the main window whose list is reloaded after a save
    // (the loaded main window when null).
    explicit frm_Add(frm_Main* main = nullptr, QWidget* parent = nullptr);

    // Opens a new add window modally without waiting for it; it deletes itself when closed.
    static frm_Add* ShowModal(frm_Main* main, QWidget* parent = nullptr);
};
