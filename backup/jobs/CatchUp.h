#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

namespace qv {

// Runs that were missed while the program was not running, or while the computer slept.
//
// A job is caught up when it has no successful run recorded, or when its last success is at
// least its interval ago. A job whose interval the schedule skips is never caught up either. A
// last success that lies ahead of the clock (the clock was set back) is not due: the job has
// just run, and runs again at its due tick.
class CatchUp {
public:
    struct Job {
        qint64 number = 0;     // 序号
        QString intervalCell;  // 备份时间 as the list shows it
        QDateTime lastSuccess; // UTC; invalid when no successful run is recorded
    };

    // The wall clock may move this much more than the program's own time between two ticks
    // before the move counts as a wake-up or a clock change.
    static constexpr qint64 kJumpMs = 2 * 60 * 1000;

    static bool isDue(const Job& job, const QDateTime& nowUtc);
    // The due jobs' numbers in 序号 order.
    static QVector<qint64> dueJobs(const QVector<Job>& jobs, const QDateTime& nowUtc);
};

// Tells a wake-up or a clock change from one tick to the next: the wall clock moved more than
// CatchUp::kJumpMs beyond what the monotonic clock (which stands still while the computer
// sleeps) moved. Both clocks can be set (tests drive them by hand).
class ClockJump {
public:
    using WallClock = std::function<QDateTime()>;
    using SteadyClock = std::function<qint64()>; // milliseconds

    explicit ClockJump(WallClock wall = {}, SteadyClock steady = {});

    // Called at each tick; true when the clocks parted since the previous call. The first call
    // only takes the readings.
    bool tick();
    QDateTime now() const;

private:
    WallClock wall_;
    SteadyClock steady_;
    bool started_ = false;
    QDateTime lastWall_;
    qint64 lastSteady_ = 0;
};

} // namespace qv
