/*
 * Implements the add and modify job window. The Open and Save As dialogs fill the read-only path
 * and name fields, and Command3 checks the fields, builds an INSERT or UPDATE from them, runs it,
 * then stores the keep-copies count. Mode decides the statement, whether the number field Txt_0
 * shows, and where the job number for the keep-copies row comes from. Derived windows can stop a
 * save through CanConfirm.
 */
#include "backup/ui/JobEditor.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/KeepCopiesTable.h"
#include "backup/data/OptionDba.h"
#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/JobTable.h"
#include "backup/ui/IntervalText.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_Main.h"
#include "platform/ui/DialogService.h"
#include "ui_JobEditor.h"

#include <QDir>
#include <QKeyEvent>
#include <QSpinBox>

#include <exception>

using qv::ui::MessageButtons;
using qv::ui::MessageIcon;

namespace {

const QString kSourceFilter = QStringLiteral(
    "所有文件(*.*)|*.*|Excel文件(*.xls)|*.xls|Word文件(*.doc)|*.doc|Access文件(*.mdb)|*.mdb|"
    "Txt文件(*.txt)|*.txt");

// The last piece of a path (the whole text when it holds no separator).
QString lastPiece(const QString& path) {
    // The later of a forward slash and the native separator wins; with neither, cut is -1 and the
    // whole text comes back.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
    return path.mid(cut + 1);
}

QString askForFile(qv::ui::FileDialogRequest::Kind kind, const QString& title,
                   const QString& classicFilter) {
    try {
        qv::ui::FileDialogRequest request;
        request.kind = kind;
        request.title = title;
        request.fileName = QString();
        request.filter = qv::ui::classicFilterToQt(classicFilter);
        const QString chosen = qv::ui::dialogs().fileDialog(request);
        return qv::TrimBlanks(QDir::toNativeSeparators(chosen));
    } catch (const std::exception& e) {
        qv::ui::showMessage(QString::fromLocal8Bit(e.what()), qv::ApplicationTitle(),
                            MessageIcon::NoIcon, MessageButtons::Ok);
        return {};
    }
}

} // namespace

JobEditor::JobEditor(Mode mode, const QString& objectName, frm_Main* main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::JobEditor>()), mode_(mode), main_(main) {
    ui->setupUi(this);
    setObjectName(objectName);
    setWindowIcon(qv::ApplicationIcon());
    // Add has no existing job, so the number field Txt_0 and its label stay hidden; Modify reads
    // the job number from it.
    if (mode_ == Mode::Add) {
        ui->Lbl_0->hide();
        ui->Txt_0->hide();
    }
    connect(ui->Command1, &QPushButton::clicked, this, &JobEditor::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &JobEditor::Command2_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &JobEditor::Command3_Click);
    connect(ui->Command4, &QPushButton::clicked, this, &JobEditor::Command4_Click);
    connect(ui->Option2, &QRadioButton::toggled, this, &JobEditor::UpdateKeepCopiesEnabled);
    UpdateKeepCopiesEnabled();
}

JobEditor::~JobEditor() = default;

void JobEditor::Load() {
    // The title is the caption of the main window's button that opens this window.
    const char* button = mode_ == Mode::Add ? "Command1" : "Command2";
    QString title =
        mode_ == Mode::Add ? QStringLiteral("添加备份信息") : QStringLiteral("修改备份信息");
    // The fixed Chinese title stands when no main window is found or it has no button of that
    // name.
    if (frm_Main* main = mainWindow()) {
        if (auto* caption = main->findChild<QPushButton*>(QLatin1String(button)))
            title = caption->text();
    }
    setWindowTitle(title);
    ClearInfo();
    qv::ApplyWindowColours(this);
}

frm_Main* JobEditor::mainWindow() const {
    if (main_)
        return main_;
    return qobject_cast<frm_Main*>(qv::FindWindow(QStringLiteral("frm_Main")));
}

QLineEdit* JobEditor::Txt(int index) const {
    return findChild<QLineEdit*>(QStringLiteral("Txt_%1").arg(index));
}

QLabel* JobEditor::Lbl(int index) const {
    return findChild<QLabel*>(QStringLiteral("Lbl_%1").arg(index));
}

bool JobEditor::ClearInfo() {
    for (int i = 0; i <= 5; ++i) {
        Txt(i)->clear();
        // Only Txt_5, the interval, is typed; the path, name and number fields are filled by code
        // alone.
        Txt(i)->setReadOnly(i <= 4);
    }
    // The backup file can be chosen only after a source, since its filter comes from the source's
    // extension.
    ui->Command2->setEnabled(false);
    ui->Txt_1->setFocus();
    return true;
}

QString JobEditor::ChooseSourceFile() {
    return askForFile(qv::ui::FileDialogRequest::Open, QStringLiteral("打开"), kSourceFilter);
}

QString JobEditor::ChooseBackupFile() {
    // The Save As dialog proposes the source's extension; a name without "." proposes every file.
    const QString name = lastPiece(qv::TrimBlanks(ui->Txt_1->text()));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QStringLiteral("*") : qv::TrimBlanks(name.mid(dot + 1));
    const QString pattern = QStringLiteral("*.") + extension;
    return askForFile(qv::ui::FileDialogRequest::Save, QStringLiteral("另存为"),
                      pattern + QLatin1Char('|') + pattern);
}

QString JobEditor::BuildStatement() const {
    // The interval is passed as read, not rounded; Command3 checks the rounded value before
    // saving.
    const double minutes = qv::ReadLeadingNumber(ui->Txt_5->text());
    const bool overwrite = ui->Option1->isChecked();
    // Arguments go as source name, source path, backup name, backup path, taken from Txt_2, Txt_1,
    // Txt_4 and Txt_3; Modify adds the number read from Txt_0.
    if (mode_ == Mode::Add)
        return qv::JobTable::insertSql(ui->Txt_2->text(), ui->Txt_1->text(), ui->Txt_4->text(),
                                       ui->Txt_3->text(), minutes, overwrite);
    return qv::JobTable::updateSql(ui->Txt_2->text(), ui->Txt_1->text(), ui->Txt_4->text(),
                                   ui->Txt_3->text(), minutes, overwrite,
                                   qv::ReadLeadingNumber(ui->Txt_0->text()));
}

bool JobEditor::SaveInfo() {
    try {
        qv::OptionDba dba;
        return dba.Execute(BuildStatement(), qv::GetConnectionString());
    } catch (const std::exception& e) {
        qv::ShowErrMsg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool JobEditor::CanConfirm() {
    // Allows every save; Command3 asks it just before SaveInfo, so an override can stop the save.
    return true;
}

void JobEditor::Command1_Click() {
    const QString chosen = ChooseSourceFile();
    ui->Txt_1->setText(chosen);
    // An empty answer, from a cancel or a dialog failure, clears the name and locks the backup
    // button again.
    if (chosen.isEmpty()) {
        ui->Txt_2->clear();
        ui->Command2->setEnabled(false);
    } else {
        ui->Txt_2->setText(lastPiece(chosen));
        ui->Command2->setEnabled(true);
    }
    if (mode_ == Mode::Modify) {
        // A new source needs a new backup file.
        ui->Txt_3->clear();
        ui->Txt_4->clear();
    }
}

void JobEditor::Command2_Click() {
    const QString chosen = ChooseBackupFile();
    ui->Txt_3->setText(chosen);
    if (chosen.isEmpty())
        ui->Txt_4->clear();
    else
        ui->Txt_4->setText(lastPiece(chosen));
}

void JobEditor::Command3_Click() {
    // Read before the checks but used only after them: "1.5" gives 2, "0.5" rounds to 0 and "abc"
    // reads 0, both refused, and "1e10" does not fit and is refused.
    const auto minutes = qv::RoundHalfEvenToInt32(qv::ReadLeadingNumber(ui->Txt_5->text()));
    if (qv::TrimBlanks(ui->Txt_1->text()).isEmpty()) {
        qv::ui::showMessage(QStringLiteral("请指定需要备份的文件！"), qv::ApplicationTitle(),
                            MessageIcon::NoIcon, MessageButtons::Ok);
        ui->Command1->setFocus();
        return;
    }
    // Checks run in the order source, backup path, interval, and each failure moves focus to the
    // control that fixes it.
    if (qv::TrimBlanks(ui->Txt_3->text()).isEmpty()) {
        qv::ui::showMessage(QStringLiteral("请指定备份路径！"), qv::ApplicationTitle(),
                            MessageIcon::NoIcon, MessageButtons::Ok);
        if (ui->Command2->isEnabled())
            ui->Command2->setFocus();
        return;
    }
    // An interval that rounds to nothing, or past what a whole number holds, is no interval.
    if (!minutes || *minutes <= 0) {
        qv::ui::showMessage(QStringLiteral("请输入数值型数据！"), QStringLiteral("输入错误"),
                            MessageIcon::Exclamation, MessageButtons::Ok);
        ui->Txt_5->clear();
        ui->Txt_5->setFocus();
        return;
    }
    if (!CanConfirm() || !SaveInfo())
        return;
    // Its result is not checked: a failure there is already shown and the job itself is saved, so
    // success is still announced.
    SaveKeepCopies();
    qv::ui::showMessage(mode_ == Mode::Add ? QStringLiteral("添加成功！")
                                           : QStringLiteral("修改成功！"),
                        QStringLiteral("提示"), MessageIcon::Information, MessageButtons::Ok);
    frm_Main* main = mainWindow();
    // The window closes when no main window is found or its ShowList returns true; otherwise it
    // stays open.
    if (!main || main->ShowList())
        Command4_Click();
}

QSpinBox* JobEditor::KeepCopies() const {
    return ui->KeepCopies;
}

void JobEditor::UpdateKeepCopiesEnabled() {
    // Only stamped copies pile up; an overwriting job has one file.
    const bool stamped = ui->Option2->isChecked();
    ui->KeepCopies->setEnabled(stamped);
    ui->Lbl_7->setEnabled(stamped);
}

void JobEditor::LoadKeepCopies(qint64 jobNumber) {
    QString error;
    const int keep = qv::KeepCopiesTable::read(jobNumber, &error);
    // Clamped to the spin box maximum; a read error is not shown, and the field takes whatever
    // read returned.
    ui->KeepCopies->setValue(qMin(keep, ui->KeepCopies->maximum()));
}

bool JobEditor::SaveKeepCopies() {
    const int keep = ui->KeepCopies->value();
    QString error;
    qint64 number = 0;
    if (mode_ == Mode::Add) {
        if (keep == 0)
            return true; // keeping all is what a job without a row does
        // In Add mode the row goes to the newest job number, looked up after the INSERT has run.
        number = qv::KeepCopiesTable::newestJobNumber(&error);
    } else {
        number = qint64(qv::ReadLeadingNumber(ui->Txt_0->text()));
    }
    // A number of zero or less, from a failed lookup or an unreadable Txt_0, is reported with
    // whatever error text was collected.
    if (number > 0 && qv::KeepCopiesTable::write(number, keep, &error))
        return true;
    qv::ShowErrMsg(QStringLiteral("备份信息已保存，但保留份数没有保存：") + error);
    return false;
}

void JobEditor::Command4_Click() {
    close();
}

void JobEditor::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape neither confirm nor cancel here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // Accepting the key keeps QDialog from treating Escape as reject and Enter as a press of
        // the default button; other keys get the usual handling.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
