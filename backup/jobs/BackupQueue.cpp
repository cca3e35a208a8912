#include "backup/jobs/BackupQueue.h"

#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/CopyWorker.h"
#include "platform/ui/DialogService.h"

#include <QThread>
#include <QTimer>

#include <optional>

namespace qv {

BackupQueue::BackupQueue(QObject* parent)
    : QObject(parent), thread_(new QThread), worker_(new CopyWorker(&cancel_)) {
    qRegisterMetaType<qv::BackupRun>();
    thread_->setObjectName(QStringLiteral("copy"));
    worker_->moveToThread(thread_);
    connect(worker_, &CopyWorker::captionChanged, this, &BackupQueue::captionChanged);
    connect(worker_, &CopyWorker::progressChanged, this, [this](int percent) {
        if (running_)
            Q_EMIT progressChanged(current_, percent);
    });
    connect(worker_, &CopyWorker::copied, this, &BackupQueue::onCopied);
    thread_->start();
}

BackupQueue::~BackupQueue() {
    if (stop()) {
        delete worker_;
        delete thread_;
    }
    // Otherwise the copy thread is stuck in the system (a hung disk): it is left to the end of
    // the process rather than destroyed while it runs.
}

QString BackupQueue::noticeKey(qint64 jobNumber) {
    return QStringLiteral("backup-job:%1").arg(jobNumber);
}

void BackupQueue::setClock(std::function<QDateTime()> utcNow) {
    clock_ = std::move(utcNow);
}

QDateTime BackupQueue::now() const {
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

bool BackupQueue::contains(qint64 jobNumber) const {
    if (running_ && current_.jobNumber == jobNumber)
        return true;
    for (const BackupRun& run : pending_) {
        if (run.jobNumber == jobNumber)
            return true;
    }
    return false;
}

bool BackupQueue::enqueue(const BackupRun& run) {
    if (stopped_ || contains(run.jobNumber))
        return false;
    pending_.append(run);
    scheduleNext();
    return true;
}

void BackupQueue::reportRefused(BackupRun run) {
    run.started = run.finished = now();
    run.ok = false;
    run.bytes = 0;
    Q_EMIT runFinished(run);
}

void BackupQueue::scheduleNext() {
    // Started from the event loop, so that whoever queues (a scheduler pass, a button) never
    // waits for the preparation or its boxes, and runs queued together keep their order.
    if (nextScheduled_)
        return;
    nextScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        nextScheduled_ = false;
        startNext();
    });
}

void BackupQueue::startNext() {
    while (!running_ && !stopped_ && !pending_.isEmpty()) {
        BackupRun run = pending_.takeFirst();
        run.started = now();
        // Counted as running while it is prepared, so that it is not queued a second time
        // meanwhile (a modal box of a manual run lets ticks through).
        running_ = true;
        current_ = run;
        bool prepared = false;
        {
            std::optional<ui::NoticeScope> notices;
            if (run.kind != RunKind::Manual)
                notices.emplace(noticeKey(run.jobNumber));
            prepared = engine_.PrepareRun(run);
        }
        if (stopped_)
            return;
        if (!prepared) {
            running_ = false;
            run.finished = now();
            run.ok = false;
            Q_EMIT runFinished(run);
            continue;
        }
        current_ = run;
        cancel_ = false;
        Q_EMIT runStarted(run);
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, run] { worker->copy(run); }, Qt::QueuedConnection);
        return;
    }
    if (!running_ && pending_.isEmpty())
        Q_EMIT idle();
}

void BackupQueue::onCopied(BackupRun run) {
    running_ = false;
    current_ = BackupRun();
    run.finished = now();
    Q_EMIT runFinished(run);
    if (stopped_)
        return;
    scheduleNext();
    if (!run.ok)
        report(run);
}

void BackupQueue::report(const BackupRun& run) {
    std::optional<ui::NoticeScope> notices;
    if (run.kind != RunKind::Manual)
        notices.emplace(noticeKey(run.jobNumber));
    ShowErrMsg(run.error);
}

bool BackupQueue::stop(int waitMs) {
    stopped_ = true;
    pending_.clear();
    cancel_ = true;
    if (!thread_->isRunning())
        return true;
    thread_->quit();
    return thread_->wait(QDeadlineTimer(waitMs));
}

} // namespace qv
