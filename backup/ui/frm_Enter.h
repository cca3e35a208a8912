#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frm_Enter;
}

namespace qv {
class DataControl;
}

// The login window: the main window opens only for the stored password.
class frm_Enter : public QDialog {
    Q_OBJECT
public:
    // Runs the window's load: reads the stored password into the hidden txtPwd.
    explicit frm_Enter(QWidget* parent = nullptr);
    ~frm_Enter() override;

    // Shows the loaded login window, loading it first when needed (not modal).
    static frm_Enter* ShowLogin();
    // The loaded login window; loaded hidden when `loadIfMissing` and there is none.
    static frm_Enter* Loaded(bool loadIfMissing);

    // Reads the stored password into txtPwd; false (already reported) when it could not be read.
    bool LoadStoredPassword();
    // The password the entry is compared with, as read at load.
    QString StoredPassword() const;

    qv::DataControl* Adodc1;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Command1_Click();
    void Command2_Click();

    std::unique_ptr<Ui::frm_Enter> ui;
};
