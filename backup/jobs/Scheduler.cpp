#include "backup/jobs/Scheduler.h"

#include "backup/jobs/CopyEngine.h"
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

} // namespace

Scheduler::Scheduler(const JobListProvider& jobs, CopyEngine& engine, QObject* parent)
    : Scheduler(
          jobs,
          [&jobs, &engine](int row, QString& source, QString& target) {
              engine.GoCopyFile(source, target, jobs.cellText(row, ColOverwrite));
          },
          [&engine] { return engine.isRunning(); }, parent) {}

Scheduler::Scheduler(const JobListProvider& jobs, JobRunner runner, std::function<bool()> busy,
                     QObject* parent)
    : QObject(parent), jobs_(jobs), runner_(std::move(runner)), busy_(std::move(busy)) {}

void Scheduler::Timer1Tick() {
    if (inPass_ || (busy_ && busy_()))
        return;
    // The count never overflows; a counter left above WrapTicks starts again from 1 at the top.
    tickCount_ = tickCount_ == std::numeric_limits<qint32>::max() ? 1 : tickCount_ + 1;
    CheckBackupTime(tickCount_);
}

bool Scheduler::CheckBackupTime(qint32& tickCount) {
    if (inPass_)
        return false;
    inPass_ = true;
    // Intervals are whole minutes, so between minutes no job can be due and the list is not read.
    // Otherwise it is read afresh on every step: a box shown by a run lets the window reload it.
    const bool minuteTick = tickCount % 60 == 0;
    for (int row = 0; minuteTick && row < jobs_.rowCount(); ++row) {
        const qint32 seconds = intervalSeconds(jobs_.cellText(row, ColInterval));
        if (seconds == 0 || tickCount % seconds != 0)
            continue;
        QString source;
        QString target;
        if (GetBackupPaths(row, source, target) && !source.isEmpty() && !target.isEmpty())
            runner_(row, source, target);
    }
    if (tickCount == wrapTicks_)
        tickCount = 0;
    inPass_ = false;
    return true;
}

bool Scheduler::GetBackupPaths(int row, QString& source, QString& target) {
    for (int column : {ColFileName, ColPath, ColBackupName, ColBackupPath}) {
        if (TrimSpaces(jobs_.cellText(row, column)).isEmpty()) {
            ui::showMessage(QStringLiteral("当前没有需要进行备份的数据，请先添加备份信息！"),
                            QStringLiteral("提示"), ui::MessageIcon::Exclamation);
            return false;
        }
    }
    source = jobs_.cellText(row, ColPath);
    target = jobs_.cellText(row, ColBackupPath);
    return true;
}

} // namespace qv
