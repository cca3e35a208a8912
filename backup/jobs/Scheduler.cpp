#include "backup/jobs/Scheduler.h"

#include "backup/jobs/BackupQueue.h"
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/TargetPath.h"
#include "platform/ui/DialogService.h"

#include <limits>

namespace qv {

namespace {

// The row's interval in seconds; 0 when the cell is not a positive whole number of minutes that
// fits the counter.
qint32 intervalSeconds(const QString& cell) {
    bool ok = false;
    const qint64 minutes = QStringView(cell).trimmed().toLongLong(&ok);
    if (!ok || minutes <= 0 || minutes > std::numeric_limits<qint32>::max() / 60)
        return 0;
    return qint32(minutes * 60);
}

BackupRun scheduledRun(const JobListProvider& jobs, int row, const QString& source,
                       const QString& target) {
    BackupRun run;
    run.jobNumber = jobs.cellText(row, ColNumber).trimmed().toLongLong();
    run.fileName = jobs.cellText(row, ColFileName);
    run.source = source;
    run.target = target;
    run.overwrite = TrimSpaces(jobs.cellText(row, ColOverwrite)) == QLatin1String("True");
    run.kind = RunKind::Scheduled;
    return run;
}

} // namespace

Scheduler::Scheduler(const JobListProvider& jobs, BackupQueue& queue, QObject* parent)
    : Scheduler(
          jobs,
          [&jobs, &queue](int row, QString& source, QString& target) {
              // A job still queued or running from an earlier turn is not queued twice.
              queue.enqueue(scheduledRun(jobs, row, source, target));
          },
          parent) {
    queue_ = &queue;
}

Scheduler::Scheduler(const JobListProvider& jobs, JobRunner runner, QObject* parent)
    : QObject(parent), jobs_(jobs), runner_(std::move(runner)) {}

void Scheduler::setClock(std::function<qint64()> milliseconds) {
    clock_ = std::move(milliseconds);
    resetClock();
}

void Scheduler::resetClock() {
    clockOrigin_ = clock_ ? clock_() : 0;
    secondsCounted_ = 0;
}

void Scheduler::Timer1Tick() {
    if (inPass_)
        return; // a later tick counts this second too (with a clock)
    if (!clock_) {
        countOneSecond();
        return;
    }
    const qint64 passed = (clock_() - clockOrigin_) / 1000;
    while (secondsCounted_ < passed) {
        ++secondsCounted_;
        countOneSecond();
    }
}

void Scheduler::countOneSecond() {
    // The count never overflows; a counter left above WrapTicks starts again from 1 at the top.
    tickCount_ = tickCount_ == std::numeric_limits<qint32>::max() ? 1 : tickCount_ + 1;
    CheckBackupTime(tickCount_);
}

bool Scheduler::CheckBackupTime(qint32& tickCount) {
    if (inPass_)
        return false;
    inPass_ = true;
    // Intervals are whole minutes, so between minutes no job can be due and the list is not read.
    const bool minuteTick = tickCount % 60 == 0;
    for (int row = 0; minuteTick && row < jobs_.rowCount(); ++row) {
        const qint32 seconds = intervalSeconds(jobs_.cellText(row, ColInterval));
        if (seconds == 0 || tickCount % seconds != 0)
            continue;
        QString source;
        QString target;
        bool found = false;
        {
            // Nobody has to be at the screen for a scheduled run: its box must not stop the pass.
            ui::NoticeScope notices(
                BackupQueue::noticeKey(jobs_.cellText(row, ColNumber).trimmed().toLongLong()));
            found = GetBackupPaths(row, source, target);
        }
        if (!found) {
            if (queue_) {
                BackupRun run = scheduledRun(jobs_, row, source, target);
                run.error = EmptyCellText();
                queue_->reportRefused(run);
            }
            continue;
        }
        if (!source.isEmpty() && !target.isEmpty())
            runner_(row, source, target);
    }
    if (tickCount == wrapTicks_)
        tickCount = 0;
    inPass_ = false;
    return true;
}

QString Scheduler::EmptyCellText() {
    return QStringLiteral("当前没有需要进行备份的数据，请先添加备份信息！");
}

bool Scheduler::GetBackupPaths(int row, QString& source, QString& target) {
    for (int column : {ColFileName, ColPath, ColBackupName, ColBackupPath}) {
        if (TrimSpaces(jobs_.cellText(row, column)).isEmpty()) {
            ui::showMessage(EmptyCellText(), QStringLiteral("提示"), ui::MessageIcon::Exclamation);
            return false;
        }
    }
    source = jobs_.cellText(row, ColPath);
    target = jobs_.cellText(row, ColBackupPath);
    return true;
}

} // namespace qv
