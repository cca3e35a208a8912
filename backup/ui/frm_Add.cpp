/*
 * The job editor in add mode, named "frm_Add": it loads itself on construction and can open as a
 * self-deleting, application-modal window.
 */
#include "backup/ui/frm_Add.h"

#include "ui_JobEditor.h"

frm_Add::frm_Add(frm_Main* main, QWidget* parent)
    : JobEditor(Mode::Add, QStringLiteral("frm_Add"), main, parent) {
    Load();
}

frm_Add* frm_Add::ShowModal(frm_Main* main, QWidget* parent) {
    auto* window = new frm_Add(main, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}
