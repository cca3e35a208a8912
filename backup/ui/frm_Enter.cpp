/*
 * The login dialog reads the stored password on construction, through its DataControl, into the
 * hidden txtPwd field. OK compares the typed text with that field. A match sets ExitingFlag to the
 * logged-in value, closes the dialog and shows the main window, reusing one that is already
 * loaded. Cancel, Esc and the close box set the cancelled value. The dialog deletes itself when
 * closed, so Loaded creates a fresh one afterwards.
 */
#include "backup/ui/frm_Enter.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/ShowErrMsg.h"
#include "backup/ui/DataControl.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Main.h"
#include "platform/ui/DialogService.h"
#include "ui_frm_Enter.h"

#include <QCloseEvent>

frm_Enter::frm_Enter(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Adodc1(new qv::DataControl(QStringLiteral("Adodc1"), this)),
      ui(std::make_unique<Ui::frm_Enter>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(qv::ApplicationIcon());
    connect(ui->Command1, &QPushButton::clicked, this, &frm_Enter::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frm_Enter::Command2_Click);

    ui->txtPwd->clear();
    ui->Txt->clear();
    LoadStoredPassword();
    qv::ApplyWindowColours(this);
}

frm_Enter::~frm_Enter() = default;

frm_Enter* frm_Enter::Loaded(bool loadIfMissing) {
    auto* window = qobject_cast<frm_Enter*>(qv::FindWindow(QStringLiteral("frm_Enter")));
    if (!window && loadIfMissing)
        window = new frm_Enter;
    return window;
}

frm_Enter* frm_Enter::ShowLogin() {
    frm_Enter* window = Loaded(true);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool frm_Enter::LoadStoredPassword() {
    Adodc1->setConnectionString(qv::GetConnectionString());
    Adodc1->setRecordSource(QStringLiteral("select [密码] from Table_System where [ID]='555'"));
    QString error;
    // When the read fails, txtPwd is emptied, Label2 is shown and the error is reported; the
    // dialog still opens.
    if (!Adodc1->Refresh(&error)) {
        ui->txtPwd->clear();
        ui->Label2->show();
        qv::ShowErrMsg(error);
        return false;
    }
    // Takes the first field of the first row. Label2 is visible only when that value is empty.
    ui->txtPwd->setText(Adodc1->text(0, 0));
    ui->Label2->setVisible(ui->txtPwd->text().isEmpty());
    return true;
}

QString frm_Enter::StoredPassword() const {
    return ui->txtPwd->text();
}

void frm_Enter::Command1_Click() {
    // Exact: letter case and blanks count.
    if (ui->Txt->text() == ui->txtPwd->text()) {
        // The flag is set before close(), so closeEvent, which acts only on 0, keeps it.
        qv::ExitingFlag = qv::ExitingFlagLoggedIn;
        close();
        // A main window that is already loaded is reused; otherwise a new one is created.
        frm_Main* main = qobject_cast<frm_Main*>(qv::FindWindow(QStringLiteral("frm_Main")));
        if (!main)
            main = new frm_Main;
        main->show();
        main->raise();
        main->activateWindow();
        return;
    }
    qv::ui::showMessage(QStringLiteral("密码错误！"), QStringLiteral("提示"),
                        qv::ui::MessageIcon::Exclamation);
    ui->Txt->setFocus();
}

void frm_Enter::Command2_Click() {
    qv::ExitingFlag = qv::ExitingFlagCancelled;
    close();
}

// Esc and any other rejection take the cancel path and set the cancelled flag.
void frm_Enter::reject() {
    Command2_Click();
}

void frm_Enter::closeEvent(QCloseEvent* event) {
    // The close box counts as "取消" until something else has set the flag.
    if (qv::ExitingFlag == 0)
        qv::ExitingFlag = qv::ExitingFlagCancelled;
    event->accept();
}

void frm_Enter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus returns to the entry each time the dialog is shown or resized.
    ui->Txt->setFocus();
}

void frm_Enter::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ui->Txt->setFocus();
}
