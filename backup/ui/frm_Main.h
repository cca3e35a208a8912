#pragma once

#include "backup/jobs/BackupRun.h"
#include "backup/jobs/CatchUp.h"

#include <QMainWindow>
#include <QVector>

#include <memory>

class QDialog;

class QTimer;

namespace Ui {
class frm_Main;
}

namespace qv {
class BackupQueue;
class CopyEngine;
class DataControl;
class JobGridModel;
class JobListProvider;
class Scheduler;
} // namespace qv

// The working window: the job list, its buttons and menus, the copy progress frame and the
// scheduler's one-second timer. It stays loaded for the life of the program; closing only hides
// it unless the program is exiting.
class frm_Main : public QMainWindow {
    Q_OBJECT
public:
    // Runs the window's load: timer, grid, wrap value, colours, job list.
    explicit frm_Main(QWidget* parent = nullptr);
    ~frm_Main() override;

    // Reloads the job list; true when it loaded.
    bool ShowList();
    // An empty list with headers and one blank row.
    void InitGrid();
    // True when the 路径 cell of the grid's current row holds more than blanks.
    bool HasSelectedRecord() const;

    // The jobs as the grid shows them (what the scheduler walks).
    const qv::JobListProvider& JobList() const;
    qv::Scheduler& scheduler() const { return *scheduler_; }
    // Runs the jobs, scheduled and by hand, off this thread; Frame1 shows its copies.
    qv::BackupQueue& backupQueue() const { return *queue_; }
    qv::CopyEngine& copyEngine() const;

    // Runs once every job that missed its interval (no success recorded, or the last one at
    // least its interval ago), in 序号 order, as catch-up runs. Called once the window has
    // loaded at start-up, and by Timer1 when the wall clock jumped (wake-up, clock change).
    // Returns the 序号 of the jobs started.
    QVector<qint64> RunCatchUp();
    // The clocks the catch-up reads (tests set their own).
    void setCatchUpClock(const qv::ClockJump& clock) { clock_ = clock; }

    // Stores an ended run, shows it in the list and, after a stamped copy, removes the job's
    // stamped copies beyond its "保留份数". A failing record write never touches the backup.
    void RecordRun(const qv::BackupRun& run);
    // Reads every job's last success and result again.
    void LoadRunStates();

    // The scheduler's timer: 1000 ms while the list holds jobs, stopped otherwise.
    QTimer* Timer1;
    // Loads the job list for the grid.
    qv::DataControl* Adodc1;

Q_SIGNALS:
    // A run's record was stored (or could not be).
    void runRecorded(const qv::BackupRun& run);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void ModifySecrt_Click();
    void Help_About_Click();
    void Help_How_Click();
    void RunRecords_Click();

    void AddRecordsMenu();
    void SizeRunColumns();
    void CheckClockOnTick();
    // Starts one run of the job in `row`; false when its cells do not allow one.
    bool StartRun(int row, qv::RunKind kind);

    void SetTimer1Interval(int milliseconds);
    void RefreshWrapTicks();
    void RefreshWrapTicksWhenClosed(QDialog* editor);
    int currentRow() const;
    void placeProgressFrame();
    void bindProgressFrame();
    void AddExitProgramEntry();
    int RowOfNumber(const QString& number) const;

    std::unique_ptr<Ui::frm_Main> ui;
    qv::JobGridModel* model_;
    qv::BackupQueue* queue_;
    qv::Scheduler* scheduler_;
    qv::ClockJump clock_;
    // Offered only while the program has no notification icon, whose menu ends it otherwise.
    QAction* ExitProgramEntry_ = nullptr;
};
