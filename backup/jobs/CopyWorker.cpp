/*
 * Runs one prepared copy on the copy thread, forwards the file handle's caption and progress, then
 * emits the filled-in run back to the queue.
 */
#include "backup/jobs/CopyWorker.h"

#include "backup/jobs/FileHandle.h"

namespace qv {

CopyWorker::CopyWorker(const std::atomic_bool* cancel) : cancel_(cancel) {}

void CopyWorker::copy(BackupRun run) {
    FileHandle handle;
    connect(&handle, &FileHandle::captionChanged, this, &CopyWorker::captionChanged);
    connect(&handle, &FileHandle::progressChanged, this, &CopyWorker::progressChanged);
    QString error;
    run.ok = handle.DataBackup(run.source, run.target, &error, cancel_);
    run.bytes = handle.bytesCopied();
    // The error text is kept only on failure.
    run.error = run.ok ? QString() : error;
    Q_EMIT copied(run);
}

} // namespace qv
