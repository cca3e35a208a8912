#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qv {

class CopyEngine;
class JobListProvider;

// Runs every job at its own interval, driven by the main window's one-second timer Timer1.
//
// Wiring for the main window (which owns the timer, the job list and the engine):
//     scheduler = new Scheduler(jobListProvider, copyEngine, this);
//     connect(Timer1, &QTimer::timeout, scheduler, &Scheduler::Timer1Tick);
//     scheduler->setWrapTicks(GetMaxBackupTime() * 60);   // at load, after add and modify
// Timer1 itself (1000 ms, stopped while the list is empty) stays with the window; the scheduler
// keeps TickCount across stops.
//
// Each handled tick adds 1 to TickCount and makes one pass over the jobs in 序号 order: a job is
// due when TickCount is a multiple of its 备份时间 × 60, and due jobs run one after another. After
// the pass TickCount goes back to 0 when it equals WrapTicks (so a job whose interval does not
// divide the largest one has a longer gap across the wrap, and a WrapTicks lowered below the
// count never matches again).
//
// A tick that arrives while a pass is still running (a copy, or a box it opened with its own
// event loop) or while the engine runs a job started by hand is dropped: not handled, not
// counted. A row whose interval is 0, negative or not a whole number is skipped; later rows
// still run.
class Scheduler : public QObject {
    Q_OBJECT
public:
    // Runs one due job: its row, and its source and target cells (untrimmed).
    using JobRunner = std::function<void(int row, QString& source, QString& target)>;

    // Due jobs run with engine.GoCopyFile and the row's 覆盖方式 cell; ticks are dropped while the
    // engine is busy. Both objects must outlive the scheduler.
    Scheduler(const JobListProvider& jobs, CopyEngine& engine, QObject* parent = nullptr);
    // Due jobs run with `runner`; `busy`, when given, tells when ticks must be dropped.
    Scheduler(const JobListProvider& jobs, JobRunner runner, std::function<bool()> busy = {},
              QObject* parent = nullptr);

    qint32 TickCount() const { return tickCount_; }
    void setTickCount(qint32 ticks) { tickCount_ = ticks; }
    // The largest interval in seconds (GetMaxBackupTime() × 60); set by the owner.
    qint32 WrapTicks() const { return wrapTicks_; }
    void setWrapTicks(qint32 ticks) { wrapTicks_ = ticks; }

    // True while a pass runs.
    bool isPassRunning() const { return inPass_; }

    // One pass at the count `tickCount` (set back to 0 by the wrap rule). Returns true; false only
    // when called while a pass is already running (nothing is done then).
    bool CheckBackupTime(qint32& tickCount);

    // The row's 路径 and 备份路径 cells, untrimmed. When one of 文件名, 路径, 备份文件名, 备份路径
    // is empty (trimmed), shows "当前没有需要进行备份的数据，请先添加备份信息！" (title "提示",
    // exclamation icon) and returns false.
    bool GetBackupPaths(int row, QString& source, QString& target);

public Q_SLOTS:
    // Timer1's tick: TickCount + 1, then CheckBackupTime(TickCount).
    void Timer1Tick();

private:
    const JobListProvider& jobs_;
    JobRunner runner_;
    std::function<bool()> busy_;
    qint32 tickCount_ = 0;
    qint32 wrapTicks_ = 0;
    bool inPass_ = false;
};

} // namespace qv
