#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class frm_pwdModify;
}

// The password window: changes the login password after checking the old one and a repeated
// new one.
class frm_pwdModify : public QDialog {
    Q_OBJECT
public:
    explicit frm_pwdModify(QWidget* parent = nullptr);
    ~frm_pwdModify() override;

    // Opens a new password window modally without waiting for it; it deletes itself when closed.
    static frm_pwdModify* ShowModal(QWidget* parent);

    // Text1_0 … Text1_2 by index.
    QLineEdit* Text1(int index) const;

    bool ClearPasswordFields();
    bool ValidatePasswordChange();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Command1_Click();
    void Command2_Click();

    std::unique_ptr<Ui::frm_pwdModify> ui;
};
