#pragma once

#include "backup/jobs/BackupRun.h"
#include "backup/jobs/CopyEngine.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>

class QThread;

namespace qv {

class CopyWorker;

// The runs asked for by the scheduler, by the user and at start-up, copied one at a time in the
// order asked, on a copy thread of its own, so that neither the timer nor the windows ever wait
// for a copy. Lives on the user-interface thread and owns no widget: windows bind its signals.
//
// Per run, on the user-interface thread: the target check with the path-check component, the
// folder chain and the stamp (CopyEngine::PrepareRun) when the run's turn comes, then the bytes
// move on the copy thread, then runFinished and, for a failure, the common error box. Boxes of
// a manual run are modal; those of other runs are notices (ui::NoticeScope) under the job's key,
// so nothing waits for them and at most one stands per job.
class BackupQueue : public QObject {
    Q_OBJECT
public:
    explicit BackupQueue(QObject* parent = nullptr);
    // Stops as stop() does.
    ~BackupQueue() override;

    // Queues a run. `run` names the job (jobNumber, fileName), its source, its 备份路径 cell as
    // target, its mode and why it runs; the rest is filled when it has ended. Refused (false,
    // nothing queued) while a run of the same job is queued or running, and once stopped.
    bool enqueue(const BackupRun& run);
    // Reports a due run that could not even be asked for (its job lacks a cell; run.error says
    // why): runFinished with ok false, started and finished now. Nothing is queued.
    void reportRefused(BackupRun run);
    // True while a run of this job is queued or running.
    bool contains(qint64 jobNumber) const;
    // True while nothing is queued or running.
    bool isIdle() const { return !running_ && pending_.isEmpty(); }
    // The runs waiting, in order (the running one not included).
    QList<BackupRun> pending() const { return pending_; }

    // Prepares the runs (its clock stamps the copies).
    CopyEngine& engine() { return engine_; }
    // The clock for started and finished (UTC); the system clock unless set.
    void setClock(std::function<QDateTime()> utcNow);

    // Ends the queue: queued runs are dropped, the running copy stops at its next block (the old
    // target stays, no temporary file is left) and no further box is shown. Waits up to
    // `waitMs` for the copy thread to end; true when it has.
    bool stop(int waitMs = 1500);

    // The key of a job's notices, shared by every notice about that job.
    static QString noticeKey(qint64 jobNumber);

Q_SIGNALS:
    // The run's copy starts (its target is the path being written).
    void runStarted(const qv::BackupRun& run);
    void captionChanged(const QString& caption);
    // The running copy's percentage, as the progress bar shows it.
    void progressChanged(const qv::BackupRun& run, int percent);
    // A run has ended (started and finished UTC, bytes, ok, error filled), also a run refused
    // before its copy started (refused target: no runStarted before it).
    void runFinished(const qv::BackupRun& run);
    // Nothing is queued or running any more.
    void idle();

private:
    void scheduleNext();
    void startNext();
    void onCopied(qv::BackupRun run);
    void report(const BackupRun& run);
    QDateTime now() const;

    CopyEngine engine_;
    std::function<QDateTime()> clock_;
    QList<BackupRun> pending_;
    BackupRun current_;
    bool running_ = false;
    bool nextScheduled_ = false;
    bool stopped_ = false;
    std::atomic_bool cancel_{false};
    QThread* thread_ = nullptr;
    CopyWorker* worker_ = nullptr;
};

} // namespace qv
