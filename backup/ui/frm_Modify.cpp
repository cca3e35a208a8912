/*
 * Loads one stored backup job into the shared job editor for changing and guards its confirm step.
 * The constructor takes the job number from qv::CurrentRecordId, ShowModifyInfo queries that row
 * through Adodc1 and copies its columns into the form, and CanConfirm lets the update go ahead
 * only once a job number is shown.
 */
#include "backup/ui/frm_Modify.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobTable.h"
#include "backup/ui/DataControl.h"
#include "backup/ui/WindowCommon.h"
#include "platform/ui/DialogService.h"
#include "ui_JobEditor.h"

frm_Modify::frm_Modify(frm_Main* main, QWidget* parent)
    : JobEditor(Mode::Modify, QStringLiteral("frm_Modify"), main, parent),
      Adodc1(new qv::DataControl(QStringLiteral("Adodc1"), this)) {
    Load();
    // Kept in a local because ShowModifyInfo resets CurrentRecordId to 0, and the keep-copies load
    // still needs the original number.
    const qint32 number = qv::CurrentRecordId;
    if (ShowModifyInfo())
        LoadKeepCopies(number);
}

frm_Modify* frm_Modify::ShowModal(frm_Main* main, QWidget* parent) {
    auto* window = new frm_Modify(main, parent);
    // show() returns at once; WA_DeleteOnClose frees the window when it closes, so the returned
    // pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

bool frm_Modify::ShowModifyInfo() {
    const qint32 number = qv::CurrentRecordId;
    // Cleared before the query, so even a failed load uses up the number.
    qv::CurrentRecordId = 0;
    Adodc1->setConnectionString(qv::GetConnectionString());
    Adodc1->setRecordSource(qv::JobTable::selectOneSql(number));
    QString error;
    if (!Adodc1->Refresh(&error)) {
        qv::ShowErrMsg(error);
        return false;
    }
    if (Adodc1->recordCount() == 0) {
        qv::ShowErrMsg(QStringLiteral("找不到序号为 %1 的备份信息，它可能已被删除。").arg(number));
        return false;
    }
    // Field by field, in the order of the form; a column without a value ends the load there.
    const struct {
        int column;
        QLineEdit* field;
    } copies[] = {{qv::ColNumber, ui->Txt_0},     {qv::ColPath, ui->Txt_1},
                  {qv::ColFileName, ui->Txt_2},   {qv::ColBackupPath, ui->Txt_3},
                  {qv::ColBackupName, ui->Txt_4}, {qv::ColInterval, ui->Txt_5}};
    for (const auto& copy : copies) {
        // A null cell stops the copy there; fields earlier in the list keep the text already set.
        if (Adodc1->value(0, copy.column).isNull()) {
            qv::ShowErrMsg(QStringLiteral("备份信息的“%1”没有值。")
                               .arg(Adodc1->fieldNames().value(copy.column)));
            return false;
        }
        copy.field->setText(Adodc1->text(0, copy.column));
    }
    const QVariant overwrite = Adodc1->value(0, qv::ColOverwrite);
    if (overwrite.isNull()) {
        qv::ShowErrMsg(QStringLiteral("备份信息的“%1”没有值。")
                           .arg(Adodc1->fieldNames().value(qv::ColOverwrite)));
        return false;
    }
    // Only the exact text "True" selects Option1; any other stored value selects Option2.
    if (Adodc1->text(0, qv::ColOverwrite) == QLatin1String("True"))
        ui->Option1->setChecked(true);
    else
        ui->Option2->setChecked(true);
    return true;
}

// Txt_0 holds the job number, the first field the load fills.
bool frm_Modify::CanConfirm() {
    // Without a loaded job the update would match no row and report a change that never happened.
    if (!qv::TrimBlanks(ui->Txt_0->text()).isEmpty())
        return true;
    qv::ui::showMessage(QStringLiteral("没有可修改的备份信息，无法执行修改操作！"),
                        QStringLiteral("提示"), qv::ui::MessageIcon::Exclamation);
    return false;
}
