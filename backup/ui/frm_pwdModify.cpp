/*
 * Changes the login password stored in Table_System. Command1_Click runs ValidatePasswordChange,
 * which compares the old-password entry with the password the login window holds and checks that
 * both new entries match, then writes the new value and makes a loaded login window read it again.
 * The three entry fields are also reachable by index through Text1.
 */
#include "backup/ui/frm_pwdModify.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Enter.h"
#include "platform/ui/DialogService.h"
#include "ui_frm_pwdModify.h"

using qv::ui::MessageIcon;

// Fixed size, with a title bar whose only button is close.
frm_pwdModify::frm_pwdModify(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::frm_pwdModify>()) {
    ui->setupUi(this);
    setWindowIcon(qv::ApplicationIcon());
    connect(ui->Command1, &QPushButton::clicked, this, &frm_pwdModify::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frm_pwdModify::Command2_Click);
    ClearPasswordFields();
    qv::ApplyWindowColours(this);
}

frm_pwdModify::~frm_pwdModify() = default;

frm_pwdModify* frm_pwdModify::ShowModal(QWidget* parent) {
    auto* window = new frm_pwdModify(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

QLineEdit* frm_pwdModify::Text1(int index) const {
    // Looks up Text1_0, Text1_1 or Text1_2 by object name, so the index must be 0 to 2.
    return findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(index));
}

bool frm_pwdModify::ClearPasswordFields() {
    for (int i = 0; i < 3; ++i)
        Text1(i)->clear();
    return true;
}

bool frm_pwdModify::ValidatePasswordChange() {
    // The stored password as the login window read it; loading that window reads it.
    const frm_Enter* login = frm_Enter::Loaded(true);
    const QString stored = login ? login->StoredPassword() : QString();
    // Only the old-password entry is trimmed; the two new entries below are compared exactly as
    // typed, so a trailing blank in one makes them differ.
    if (stored != qv::TrimBlanks(ui->Text1_0->text())) {
        qv::ui::showMessage(QStringLiteral("原始密码错误，无法进行密码修改！"),
                            QStringLiteral("提示"), MessageIcon::Exclamation);
        return false;
    }
    if (ui->Text1_2->text() != ui->Text1_1->text()) {
        qv::ui::showMessage(QStringLiteral("新密码的两次输入不相等，无法进行密码修改！"),
                            QStringLiteral("提示"), MessageIcon::Exclamation);
        return false;
    }
    return true;
}

void frm_pwdModify::Command1_Click() {
    if (!ValidatePasswordChange())
        return;
    // Trimmed before storing, although the match check compared the raw entries.
    QString password = qv::TrimBlanks(ui->Text1_1->text());
    // Doubling each single quote keeps the value inside the SQL string literal, e.g. ab'c becomes
    // ab''c.
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    qv::OptionDba dba;
    // With no where clause, 密码 is set in every row of Table_System; when Execute fails the window
    // stays open with its entries.
    if (!dba.Execute(QStringLiteral("update Table_System set [密码]='") + password +
                         QLatin1Char('\''),
                     qv::GetConnectionString()))
        return;
    // A loaded login window would otherwise go on comparing with the old password.
    if (frm_Enter* login = frm_Enter::Loaded(false))
        login->LoadStoredPassword();
    qv::ui::showMessage(QStringLiteral("密码修改成功！"), QStringLiteral("提示"),
                        MessageIcon::Information);
    close();
}

void frm_pwdModify::Command2_Click() {
    close();
}

// Each show, and each resize below, puts the caret back in the old-password field.
void frm_pwdModify::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->Text1_0->setFocus();
}

void frm_pwdModify::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ui->Text1_0->setFocus();
}
