#pragma once

#include "backup/jobs/BackupRun.h"

#include <QObject>

#include <atomic>

namespace qv {

// Moves the bytes of one run at a time on the copy thread (BackupQueue owns both). It talks to
// no user and no component library: it copies, reports progress and hands the run back.
class CopyWorker : public QObject {
    Q_OBJECT
public:
    // `cancel` is read between blocks; it belongs to the queue and outlives the worker.
    explicit CopyWorker(const std::atomic_bool* cancel);

public Q_SLOTS:
    // Copies run.source to run.target (already prepared); fills bytes, ok and error.
    void copy(qv::BackupRun run);

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void progressChanged(int percent);
    void copied(const qv::BackupRun& run);

private:
    const std::atomic_bool* cancel_;
};

} // namespace qv
