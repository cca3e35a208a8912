#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QSpinBox;
class frm_Main;

namespace Ui {
class JobEditor;
}

// The job editor shared by the add and the modify window: the source and backup files are
// chosen through the Open and Save As dialogs, the interval is typed, the overwrite mode picked.
// The two windows differ only where their own classes say.
class JobEditor : public QDialog {
    Q_OBJECT
public:
    ~JobEditor() override;

    // Txt_0 … Txt_5 and Lbl_0 … Lbl_6 by index.
    QLineEdit* Txt(int index) const;
    QLabel* Lbl(int index) const;

    bool ClearInfo();
    QString ChooseSourceFile();
    QString ChooseBackupFile();
    // Runs the INSERT or UPDATE; false when it did not run (already reported).
    bool SaveInfo();
    // The statement SaveInfo runs for the fields as they stand.
    QString BuildStatement() const;

    // "保留份数": stamped copies to keep (0 keeps all); only for "不覆盖旧文件".
    QSpinBox* KeepCopies() const;
    // Reads the setting of the job `jobNumber` into the field.
    void LoadKeepCopies(qint64 jobNumber);
    // Stores the field for the job just saved; a failure is shown, the job stays saved.
    bool SaveKeepCopies();

protected:
    enum class Mode { Add, Modify };
    // objectName is the window's name ("frm_Add", "frm_Modify").
    JobEditor(Mode mode, const QString& objectName, frm_Main* main, QWidget* parent);
    // The part of the load that follows the constructor of the derived window.
    void Load();
    virtual bool CanConfirm();
    void keyPressEvent(QKeyEvent* event) override;

    frm_Main* mainWindow() const;
    std::unique_ptr<Ui::JobEditor> ui;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void UpdateKeepCopiesEnabled();

    Mode mode_;
    QPointer<frm_Main> main_;
};
