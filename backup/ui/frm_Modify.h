#pragma once

#include "backup/ui/JobEditor.h"

namespace qv {
class DataControl;
}

// The job editor in modify mode: loads the job numbered CurrentRecordId and updates it.
class frm_Modify : public JobEditor {
    Q_OBJECT
public:
    // Runs the window's load, which reads the job numbered CurrentRecordId and resets it to 0.
    explicit frm_Modify(frm_Main* main = nullptr, QWidget* parent = nullptr);

    // Opens a new modify window modally without waiting for it; it deletes itself when closed.
    static frm_Modify* ShowModal(frm_Main* main, QWidget* parent = nullptr);

    // Loads the job into the fields; false (already reported) when it could not be loaded.
    bool ShowModifyInfo();

    // Reads the job being edited.
    qv::DataControl* Adodc1;

protected:
    bool CanConfirm() override;
};
