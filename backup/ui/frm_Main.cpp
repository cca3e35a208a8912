/*
 * The main window shows a grid of backup jobs loaded from the job table. Its buttons add, modify,
 * delete, hide and back up manually, and its menus cover the password, help, run records and exit.
 * Each Timer1 tick feeds the Scheduler, which reads the JobGridModel and enqueues runs on the
 * BackupQueue, and also the clock check that can start catch-up runs. The queue's signals drive
 * the progress frame laid over the grid, and they drive RecordRun. RecordRun stores each finished
 * run, updates the row's run state, prunes kept copies and reloads an open records window. Closing
 * only hides the window unless ExitingFlag says the program is exiting, so scheduling goes on in
 * the background.
 */
#include "backup/ui/frm_Main.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/KeepCopiesTable.h"
#include "backup/data/OptionDba.h"
#include "backup/data/RunRecordTable.h"
#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/CopyEngine.h"
#include "backup/jobs/FileHandle.h"
#include "backup/jobs/JobTable.h"
#include "backup/jobs/KeptCopies.h"
#include "backup/jobs/Scheduler.h"
#include "backup/ui/DataControl.h"
#include "backup/ui/JobGridModel.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_About.h"
#include "backup/ui/frm_Add.h"
#include "backup/ui/frm_Modify.h"
#include "backup/ui/frm_Records.h"
#include "backup/ui/frm_pwdModify.h"
#include "platform/ui/DialogService.h"
#include "ui_frm_Main.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QTimer>

#include <chrono>
#include <exception>
#include <limits>

using qv::ui::MessageButtons;
using qv::ui::MessageIcon;

namespace {

const QString kNotice = QStringLiteral("提示");

// Column widths in twips (1440 to the inch).
constexpr int kColumnTwips[] = {800, 1500, 2500, 1500, 2500, 2000, 1000};

// Shown when the job is already queued or running: found before the question is asked, or when the
// enqueue is refused after it.
void tellAlreadyUnderWay(const QString& number) {
    qv::ui::showMessage(
        QStringLiteral("序号为 %1 的记录正在备份中，请等本次备份完成后再执行！").arg(number),
        kNotice, MessageIcon::Information);
}

// True only when the user picks Yes.
bool askYesNo(const QString& text) {
    return qv::ui::showMessage(text, kNotice, MessageIcon::Question, MessageButtons::YesNo) ==
           qv::ui::ResultYes;
}

} // namespace

frm_Main::frm_Main(QWidget* parent)
    : QMainWindow(parent), Timer1(new QTimer(this)), Adodc1(new qv::DataControl("Adodc1", this)),
      ui(std::make_unique<Ui::frm_Main>()), model_(new qv::JobGridModel(this)),
      queue_(new qv::BackupQueue(this)) {
    ui->setupUi(this);
    setWindowIcon(qv::ApplicationIcon());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    // Created after model_ and queue_ because it holds references to both; the destructor deletes
    // it before them.
    scheduler_ = new qv::Scheduler(*model_, *queue_, this);
    // Seconds are read from a monotonic clock: a late or merged tick still counts every second.
    scheduler_->setClock([] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    });
    // Both slots run on every tick, the scheduler first because it was connected first.
    connect(Timer1, &QTimer::timeout, scheduler_, &qv::Scheduler::Timer1Tick);
    connect(Timer1, &QTimer::timeout, this, &frm_Main::CheckClockOnTick);
    // Connected before bindProgressFrame's own runFinished handler, so Qt calls RecordRun before
    // the frame is hidden.
    connect(queue_, &qv::BackupQueue::runFinished, this, &frm_Main::RecordRun);
    bindProgressFrame();

    ui->MSHFlexGrid1->setModel(model_);
    ui->MSHFlexGrid1->verticalHeader()->hide();
    ui->MSHFlexGrid1->horizontalHeader()->setHighlightSections(false);
    ui->Frame1->hide();
    // The filter sees the frame's Show event and the grid's Resize and Move events, and recentres
    // the frame on each.
    ui->Frame1->installEventFilter(this);
    ui->MSHFlexGrid1->installEventFilter(this);
    // Tab leaves the list for the buttons instead of walking its cells.
    ui->MSHFlexGrid1->setTabKeyNavigation(false);

    connect(ui->Command1, &QPushButton::clicked, this, &frm_Main::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frm_Main::Command2_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &frm_Main::Command3_Click);
    connect(ui->Command4, &QPushButton::clicked, this, &frm_Main::Command4_Click);
    connect(ui->Command5, &QPushButton::clicked, this, &frm_Main::Command5_Click);
    connect(ui->MSHFlexGrid1, &QAbstractItemView::doubleClicked, this, &frm_Main::Command2_Click);
    connect(ui->ModifySecrt, &QAction::triggered, this, &frm_Main::ModifySecrt_Click);
    connect(ui->Help_About, &QAction::triggered, this, &frm_Main::Help_About_Click);
    connect(ui->Help_How, &QAction::triggered, this, &frm_Main::Help_How_Click);
    AddExitProgramEntry();
    AddRecordsMenu();

    // The load: each step goes on whatever the one before did.
    SetTimer1Interval(1000);
    // The headers and widths are set before ShowList, so they exist even when the list fails to
    // load.
    InitGrid();
    RefreshWrapTicks();
    qv::ApplyWindowColours(this);
    ShowList();
    LoadRunStates();
}

frm_Main::~frm_Main() {
    // The scheduler refers to the queue and the model: it goes first; the queue stops its copy.
    Timer1->stop();
    // The scheduler and queue are children of this window. Deleting them here fixes the order, and
    // delete removes each from the child list, so neither is deleted twice.
    delete scheduler_;
    delete queue_;
}

qv::CopyEngine& frm_Main::copyEngine() const {
    return queue_->engine();
}

void frm_Main::bindProgressFrame() {
    ui->ProgressBar1->setRange(0, 100);
    connect(queue_, &qv::BackupQueue::runStarted, this, [this] {
        ui->lblG->setText(qv::FileHandle::BackupCaption());
        ui->ProgressBar1->setValue(0);
        ui->Frame1->show();
    });
    connect(queue_, &qv::BackupQueue::captionChanged, ui->lblG, &QLabel::setText);
    connect(queue_, &qv::BackupQueue::progressChanged, this,
            [this](const qv::BackupRun&, int percent) { ui->ProgressBar1->setValue(percent); });
    // Hidden before a failure's box appears.
    connect(queue_, &qv::BackupQueue::runFinished, ui->Frame1, &QWidget::hide);
}

const qv::JobListProvider& frm_Main::JobList() const {
    return *model_;
}

void frm_Main::InitGrid() {
    model_->ShowEmpty(qv::JobTable::defaultHeaders());
    // Falls back to 96 dpi when the device reports none.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Twips convert to pixels rounded to the nearest one: 800 twips at 96 dpi give (76800 + 720) /
    // 1440 = 53 pixels.
    for (int c = 0; c < int(std::size(kColumnTwips)); ++c)
        ui->MSHFlexGrid1->setColumnWidth(c, (kColumnTwips[c] * dpi + 720) / 1440);
    SizeRunColumns();
}

bool frm_Main::ShowList() {
    // The selection stays on the job the user had picked, wherever the reload puts it.
    const QString selected = model_->cell(currentRow(), qv::ColNumber);
    InitGrid();
    QString error;
    try {
        Adodc1->setConnectionString(qv::GetConnectionString());
        Adodc1->setRecordSource(qv::JobTable::selectAllSql());
        if (Adodc1->Refresh(&error)) {
            // An empty table stops the timer, so nothing is scheduled; a later reload that finds
            // rows restarts it through SetTimer1Interval.
            if (Adodc1->recordCount() == 0) {
                SetTimer1Interval(0);
                Adodc1->Clear();
                InitGrid();
            } else {
                SetTimer1Interval(1000);
                model_->ShowJobs(Adodc1->fieldNames(), Adodc1->texts());
                // RowOfNumber gives row 0 when the remembered job is gone.
                ui->MSHFlexGrid1->setCurrentIndex(model_->index(RowOfNumber(selected), 0));
            }
            return true;
        }
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Reached both on a failed refresh and on an exception. The grid is left empty with its
    // headers, the error is shown, and the timer is not touched.
    Adodc1->Clear();
    InitGrid();
    qv::ShowErrMsg(error);
    return false;
}

bool frm_Main::HasSelectedRecord() const {
    // A row counts as a record only when its path cell holds non-blank text; with no current cell,
    // row 0 is checked.
    return !qv::TrimBlanks(model_->cell(currentRow(), qv::ColPath)).isEmpty();
}

int frm_Main::currentRow() const {
    const QModelIndex current = ui->MSHFlexGrid1->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void frm_Main::SetTimer1Interval(int milliseconds) {
    if (milliseconds <= 0) {
        Timer1->stop();
        return;
    }
    // When the timer is already running, only its interval changes and the scheduler clock keeps
    // counting.
    Timer1->setInterval(milliseconds);
    if (!Timer1->isActive()) {
        // The time the list was empty is not counted.
        scheduler_->resetClock();
        Timer1->start();
    }
}

void frm_Main::RefreshWrapTicks() {
    // Multiplied by 60 in 64 bits, then clamped to 0..INT32_MAX, so a negative value becomes 0 and
    // a huge one cannot overflow qint32; 30 gives 1800.
    const qint64 ticks = qint64(qv::GetMaxBackupTime()) * 60;
    scheduler_->setWrapTicks(
        qint32(qBound<qint64>(0, ticks, qint64(std::numeric_limits<qint32>::max()))));
}

void frm_Main::closeEvent(QCloseEvent* event) {
    // Any other value, logged in included, hides the window and ignores the close.
    if (qv::ExitingFlag != qv::ExitingFlagExiting) {
        // Closing only hides: the list and the scheduler stay alive.
        hide();
        event->ignore();
        return;
    }
    Timer1->stop();
    // A running copy stops at its next block, keeping the old target.
    queue_->stop();
    event->accept();
}

bool frm_Main::eventFilter(QObject* watched, QEvent* event) {
    // The frame follows the grid: placed when it appears and whenever the grid moves or resizes.
    const QEvent::Type type = event->type();
    if ((watched == ui->Frame1 && type == QEvent::Show) ||
        (watched == ui->MSHFlexGrid1 && (type == QEvent::Resize || type == QEvent::Move)))
        placeProgressFrame();
    return QMainWindow::eventFilter(watched, event);
}

void frm_Main::placeProgressFrame() {
    // Across the middle of the grid, above it.
    const QRect grid = ui->MSHFlexGrid1->geometry();
    // The frame is the grid's width minus 40, capped at 520 and never below the frame's minimum.
    // For an 800-pixel grid, 760 is capped to 520 and the frame sits (800 - 520) / 2 = 140 pixels
    // in from the grid's left edge.
    const int width = qBound(ui->Frame1->minimumSizeHint().width(), grid.width() - 40, 520);
    const int height = ui->Frame1->sizeHint().height();
    ui->Frame1->setGeometry(grid.x() + (grid.width() - width) / 2,
                            grid.y() + (grid.height() - height) / 2, width, height);
    // Raised so that the frame, a sibling of the grid, paints above it.
    ui->Frame1->raise();
}

void frm_Main::RefreshWrapTicksWhenClosed(QDialog* editor) {
    // The editor may have changed the largest interval; not while the program is exiting.
    connect(editor, &QDialog::finished, this, [this] {
        if (qv::ExitingFlag != qv::ExitingFlagExiting)
            RefreshWrapTicks();
    });
}

void frm_Main::Command1_Click() {
    frm_Add* editor = frm_Add::ShowModal(this);
    RefreshWrapTicksWhenClosed(editor);
}

void frm_Main::Command2_Click() {
    if (!HasSelectedRecord()) {
        qv::ui::showMessage(QStringLiteral("当前没有备份信息，请先添加备份信息！"), kNotice,
                            MessageIcon::Information);
        return;
    }
    // An empty number cell ends the command without a message.
    const QString number = model_->cell(currentRow(), qv::ColNumber);
    if (number.isEmpty())
        return;
    // toInt gives 0 for a non-numeric number. The global is set before the modify window is
    // created.
    qv::CurrentRecordId = number.toInt();
    frm_Modify* editor = frm_Modify::ShowModal(this);
    RefreshWrapTicksWhenClosed(editor);
}

void frm_Main::Command3_Click() {
    try {
        if (!HasSelectedRecord()) {
            qv::ui::showMessage(QStringLiteral("当前没有备份信息，无法执行删除操作！"), kNotice,
                                MessageIcon::Information);
            return;
        }
        const QString number = model_->cell(currentRow(), qv::ColNumber);
        if (number.isEmpty())
            return;
        qv::CurrentRecordId = number.toInt();
        // Declining leaves the list as it is.
        if (!askYesNo(QStringLiteral("你确实要删除序号为 %1 的记录吗？").arg(number)))
            return;
        qv::OptionDba dba;
        if (dba.Execute(qv::JobTable::deleteSql(number.toLongLong()), qv::GetConnectionString())) {
            // The job's own settings go with it; its run records stay.
            qv::KeepCopiesTable::remove(number.toLongLong());
            qv::RunRecordTable::removeState(number.toLongLong());
            qv::ui::showMessage(QStringLiteral("删除成功！"), kNotice, MessageIcon::Information);
        }
        // The list is reloaded whether or not the delete statement succeeded.
        ShowList();
    } catch (const std::exception& e) {
        qv::ShowErrMsg(QString::fromLocal8Bit(e.what()));
    }
}

void frm_Main::Command4_Click() {
    // Goes through closeEvent, which only hides the window unless the program is exiting.
    close();
}

void frm_Main::Command5_Click() {
    try {
        const int row = currentRow();
        if (!HasSelectedRecord()) {
            qv::ui::showMessage(QStringLiteral("当前没有需要进行备份的数据，请先添加备份信息！"),
                                kNotice, MessageIcon::Information);
            return;
        }
        const QString number = model_->cell(row, qv::ColNumber);
        qv::CurrentRecordId = number.toInt();
        // Checked before asking, and again by enqueue after the answer.
        if (queue_->contains(number.toLongLong())) {
            tellAlreadyUnderWay(number);
            return;
        }
        if (!askYesNo(QStringLiteral("你确实要根据序号为 %1 的记录信息作备份操作吗？").arg(number)))
            return;
        // Every column from ColFileName through ColBackupPath must hold non-blank text, which
        // treats them as consecutive indexes.
        for (int column = qv::ColFileName; column <= qv::ColBackupPath; ++column) {
            if (qv::TrimBlanks(model_->cell(row, column)).isEmpty()) {
                qv::ui::showMessage(
                    QStringLiteral("没有需要备份的信息或者是信息丢失，无法执行备份操作！"), kNotice,
                    MessageIcon::Exclamation);
                return;
            }
        }
        // The same road as a scheduled run, on the copy thread; its boxes stay modal.
        qv::BackupRun run;
        run.jobNumber = number.toLongLong();
        run.fileName = model_->cell(row, qv::ColFileName);
        run.source = model_->cell(row, qv::ColPath);
        run.target = model_->cell(row, qv::ColBackupPath);
        // Only the exact text "True", after trimming spaces, turns overwrite on.
        run.overwrite =
            qv::TrimBlanks(model_->cell(row, qv::ColOverwrite)) == QLatin1String("True");
        run.kind = qv::RunKind::Manual;
        // The scheduler may have queued it while the question was open.
        if (!queue_->enqueue(run))
            tellAlreadyUnderWay(number);
    } catch (const std::exception& e) {
        qv::ShowErrMsg(QString::fromLocal8Bit(e.what()));
    }
}

void frm_Main::ModifySecrt_Click() {
    frm_pwdModify::ShowModal(this);
}

void frm_Main::Help_About_Click() {
    frm_About::ShowModal(this);
}

void frm_Main::Help_How_Click() {
    qv::ShowWindowHelp(objectName());
}

void frm_Main::AddRecordsMenu() {
    // After the window's own menu entries.
    auto* records = new QAction(QStringLiteral("备份记录"), this);
    records->setObjectName(QStringLiteral("RunRecords"));
    // Appended after the form's own menus and after the exit entry, which AddExitProgramEntry
    // added first.
    ui->menubar->addAction(records);
    connect(records, &QAction::triggered, this, &frm_Main::RunRecords_Click);
}

void frm_Main::RunRecords_Click() {
    frm_Records::ShowWindow(this);
}

void frm_Main::SizeRunColumns() {
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Converted like the fixed columns: at 96 dpi, 2200 twips give 147 pixels and 4000 give 267.
    ui->MSHFlexGrid1->setColumnWidth(model_->lastSuccessColumn(), (2200 * dpi + 720) / 1440);
    ui->MSHFlexGrid1->setColumnWidth(model_->statusColumn(), (4000 * dpi + 720) / 1440);
}

void frm_Main::LoadRunStates() {
    QString error;
    const QHash<qint64, qv::JobRunState> states = qv::RunRecordTable::states(&error);
    // The states replace the model's only when they were read without error; otherwise the model
    // keeps what it had.
    if (error.isEmpty())
        model_->setRunStates(states);
}

QVector<qint64> frm_Main::RunCatchUp() {
    QVector<qv::CatchUp::Job> jobs;
    QHash<qint64, int> rows;
    // Rows whose number is not an integer are skipped. rows maps each number to its row, so each
    // due number can be started from its row's cells.
    for (int row = 0; row < model_->rowCount(); ++row) {
        bool ok = false;
        const qint64 number = model_->cell(row, qv::ColNumber).toLongLong(&ok);
        if (!ok)
            continue;
        rows.insert(number, row);
        qv::CatchUp::Job job;
        job.number = number;
        job.intervalCell = model_->cell(row, qv::ColInterval);
        // A job with no stored state gets a default JobRunState, including its lastSuccess.
        job.lastSuccess = model_->runStates().value(number).lastSuccess;
        jobs.push_back(job);
    }
    QVector<qint64> started;
    // Only the jobs StartRun actually queued are returned; incomplete rows and jobs already queued
    // are left out.
    for (qint64 number : qv::CatchUp::dueJobs(jobs, clock_.now())) {
        if (StartRun(rows.value(number), qv::RunKind::CatchUp))
            started.push_back(number);
    }
    return started;
}

void frm_Main::CheckClockOnTick() {
    // A catch-up pass runs only on the ticks for which clock_.tick() returns true.
    if (clock_.tick())
        RunCatchUp();
}

bool frm_Main::StartRun(int row, qv::RunKind kind) {
    // Runs with the cells the scheduler would use; an incomplete row is left to the tick rule,
    // which tells the user.
    for (int column = qv::ColFileName; column <= qv::ColBackupPath; ++column) {
        // Returns false, queuing nothing, when any of these cells is blank.
        if (qv::TrimBlanks(model_->cell(row, column)).isEmpty())
            return false;
    }
    qv::BackupRun run;
    // The number is trimmed before conversion; a non-number gives 0.
    run.jobNumber = model_->cell(row, qv::ColNumber).trimmed().toLongLong();
    run.fileName = model_->cell(row, qv::ColFileName);
    run.source = model_->cell(row, qv::ColPath);
    run.target = model_->cell(row, qv::ColBackupPath);
    run.overwrite = qv::TrimBlanks(model_->cell(row, qv::ColOverwrite)) == QLatin1String("True");
    run.kind = kind;
    // A job already queued or running is not queued twice.
    return queue_->enqueue(run);
}

void frm_Main::RecordRun(const qv::BackupRun& run) {
    QString error;
    // A failed write is only logged; the row state, the pruning and the signal still follow.
    if (!qv::RunRecordTable::write(run, &error))
        qWarning("Quorvel: the run record could not be stored: %s", qPrintable(error));
    // The list shows the run whether or not its record was stored.
    qv::JobRunState state = model_->runStates().value(run.jobNumber);
    state.hasResult = true;
    state.lastOk = run.ok;
    state.lastError = run.ok ? QString() : run.error;
    // lastSuccess changes only on a successful run and is stored as UTC; a failure keeps the
    // previous success time and records its error.
    if (run.ok)
        state.lastSuccess = run.finished.toUTC();
    model_->setRunState(run.jobNumber, state);

    // Pruning runs only after a successful run that did not overwrite, and only for a job still in
    // the list whose keep count is above 0.
    if (run.ok && !run.overwrite) {
        // The job's target folder and name come from the list: the written name carries a stamp.
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (model_->cell(row, qv::ColNumber).toLongLong() != run.jobNumber)
                continue;
            const int keep = qv::KeepCopiesTable::read(run.jobNumber);
            if (keep > 0)
                qv::KeptCopies::apply(model_->cell(row, qv::ColBackupPath), keep, run.target);
            break;
        }
    }
    // Only a visible records window that is a direct child named "frm_Records" is reloaded.
    if (auto* records =
            findChild<frm_Records*>(QStringLiteral("frm_Records"), Qt::FindDirectChildrenOnly);
        records && records->isVisible())
        records->Reload();
    // Emitted after the state, the kept copies and the records window have been updated.
    Q_EMIT runRecorded(run);
}

void frm_Main::AddExitProgramEntry() {
    ExitProgramEntry_ = ui->menubar->addAction(QStringLiteral("退出程序"));
    ExitProgramEntry_->setObjectName(QStringLiteral("ExitProgram"));
    // Shown only when there is no notification icon; showEvent checks this again each time the
    // window appears.
    ExitProgramEntry_->setVisible(!qv::HasNotificationIcon());
    // ExitProgram sets the exiting flag, so this window's close is then accepted rather than
    // turned into a hide.
    connect(ExitProgramEntry_, &QAction::triggered, this, [] { qv::ExitProgram(); });
}

void frm_Main::showEvent(QShowEvent* event) {
    // The notification area may have come or gone since the window was last shown.
    ExitProgramEntry_->setVisible(!qv::HasNotificationIcon());
    QMainWindow::showEvent(event);
}

int frm_Main::RowOfNumber(const QString& number) const {
    // Row 1 when the job is gone (or none was picked).
    if (number.isEmpty())
        return 0;
    // Returns the first row whose number cell equals the text exactly, without trimming.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->cell(row, qv::ColNumber) == number)
            return row;
    }
    return 0;
}
