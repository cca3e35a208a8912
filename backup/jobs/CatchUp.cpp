/*
 * Decides which jobs are due for a catch-up run from their interval and last success, and spots a
 * wake-up or clock change by comparing how far the wall clock and a monotonic timer moved between
 * ticks.
 */
#include "backup/jobs/CatchUp.h"

#include "backup/jobs/IntervalRule.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace qv {

bool CatchUp::isDue(const Job& job, const QDateTime& nowUtc) {
    qint64 minutes = 0;
    // Only an interval cell that checks as IntervalRule::None counts; any other result means the
    // job is never due.
    if (IntervalRule::check(job.intervalCell, &minutes) != IntervalRule::None)
        return false;
    if (!job.lastSuccess.isValid())
        return true;
    const qint64 since = job.lastSuccess.msecsTo(nowUtc);
    // A negative gap (last success ahead of the clock) is not due; with a 30-minute interval the
    // job is due from 1,800,000 ms on.
    return since >= 0 && since >= minutes * 60 * 1000;
}

QVector<qint64> CatchUp::dueJobs(const QVector<Job>& jobs, const QDateTime& nowUtc) {
    QVector<qint64> due;
    for (const Job& job : jobs) {
        if (isDue(job, nowUtc))
            due.push_back(job.number);
    }
    // Sorted and deduplicated, so a job listed twice is reported once.
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());
    return due;
}

ClockJump::ClockJump(WallClock wall, SteadyClock steady)
    : wall_(std::move(wall)), steady_(std::move(steady)) {
    if (!wall_)
        wall_ = [] { return QDateTime::currentDateTimeUtc(); };
    if (!steady_) {
        // CLOCK_MONOTONIC on Linux: it does not count the time the computer sleeps.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        steady_ = [timer] { return timer->elapsed(); };
    }
}

QDateTime ClockJump::now() const {
    return wall_();
}

bool ClockJump::tick() {
    const QDateTime wall = wall_();
    const qint64 steady = steady_();
    const bool started = started_;
    // The first tick has no earlier reading, so it only stores both clocks.
    const qint64 wallMoved = started ? lastWall_.msecsTo(wall) : 0;
    const qint64 steadyMoved = steady - lastSteady_;
    started_ = true;
    lastWall_ = wall;
    lastSteady_ = steady;
    if (!started || !wall.isValid())
        return false;
    // Example: the wall clock moved 10 min while steady time moved 1 min, giving 540,000 ms, above
    // 120,000, so it is a jump; a clock set back counts too.
    const qint64 parted = wallMoved - steadyMoved;
    return parted > CatchUp::kJumpMs || parted < -CatchUp::kJumpMs;
}

} // namespace qv
