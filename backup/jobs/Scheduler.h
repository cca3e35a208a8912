#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qv {

class BackupQueue;
class JobListProvider;

// Runs every job at its own interval, driven by the main window's one-second timer Timer1.
//
// Wiring for the main window (which owns the timer, the job list and the queue):
//     scheduler = new Scheduler(jobListProvider, backupQueue, this);
//     scheduler->setClock(monotonicMilliseconds);
//     connect(Timer1, &QTimer::timeout, scheduler, &Scheduler::Timer1Tick);
//     scheduler->setWrapTicks(GetMaxBackupTime() * 60);   // at load, after add and modify
// Timer1 itself (1000 ms, stopped while the list is empty) stays with the window; the scheduler
// keeps TickCount across stops (the window calls resetClock when it starts the timer again).
//
// Each second adds 1 to TickCount and makes one pass over the jobs in 序号 order: a job is due
// when TickCount is a multiple of its 备份时间 × 60, and due jobs are queued in that order. After
// the pass TickCount goes back to 0 when it equals WrapTicks (so a job whose interval does not
// divide the largest one has a longer gap across the wrap, and a WrapTicks lowered below the
// count never matches again).
//
// A pass never waits: due jobs go to the queue (a job already queued or running is not queued
// again) and its boxes are notices. With a clock, every second that has passed is counted even
// when timer ticks come late or together. A row whose interval is 0, negative or not a whole
// number is skipped; later rows still run.
class Scheduler : public QObject {
    Q_OBJECT
public:
    // Takes one due job: its row, and its source and target cells (untrimmed).
    using JobRunner = std::function<void(int row, QString& source, QString& target)>;

    // Due jobs are queued as scheduled runs. Both objects must outlive the scheduler.
    Scheduler(const JobListProvider& jobs, BackupQueue& queue, QObject* parent = nullptr);
    // Due jobs go to `runner`.
    Scheduler(const JobListProvider& jobs, JobRunner runner, QObject* parent = nullptr);

    qint32 TickCount() const { return tickCount_; }
    void setTickCount(qint32 ticks) { tickCount_ = ticks; }
    // The largest interval in seconds (GetMaxBackupTime() × 60); set by the owner.
    qint32 WrapTicks() const { return wrapTicks_; }
    void setWrapTicks(qint32 ticks) { wrapTicks_ = ticks; }

    // A monotonic clock in milliseconds. With one, each tick counts the whole seconds passed
    // since the clock was set (or last reset); without, each tick counts one second.
    void setClock(std::function<qint64()> milliseconds);
    // Counts from now on: the time the timer was stopped is not counted.
    void resetClock();

    // True while a pass runs.
    bool isPassRunning() const { return inPass_; }

    // One pass at the count `tickCount` (set back to 0 by the wrap rule). Returns true; false only
    // when called while a pass is already running (nothing is done then).
    bool CheckBackupTime(qint32& tickCount);

    // The row's 路径 and 备份路径 cells, untrimmed. When one of 文件名, 路径, 备份文件名, 备份路径
    // is empty (trimmed), shows "当前没有需要进行备份的数据，请先添加备份信息！" (title "提示",
    // exclamation icon) and returns false.
    bool GetBackupPaths(int row, QString& source, QString& target);
    // That message's text.
    static QString EmptyCellText();

public Q_SLOTS:
    // Timer1's tick: for each second passed, TickCount + 1, then CheckBackupTime(TickCount).
    void Timer1Tick();

private:
    void countOneSecond();

    const JobListProvider& jobs_;
    JobRunner runner_;
    BackupQueue* queue_ = nullptr;
    std::function<qint64()> clock_;
    qint64 clockOrigin_ = 0;
    qint64 secondsCounted_ = 0;
    qint32 tickCount_ = 0;
    qint32 wrapTicks_ = 0;
    bool inPass_ = false;
};

} // namespace qv
