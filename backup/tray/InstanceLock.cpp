#include "backup/tray/InstanceLock.h"

#include "backup/data/JobDataFolder.h"

#include <QDir>

namespace qv {

namespace {
const char kLockName[] = "Backup.lock";
}

QString InstanceLock::lockPathFor(const QString& programFolder) {
    // Beside the job database: one running copy per database.
    return QDir(MakeJobDataFolder(programFolder)).filePath(QLatin1String(kLockName));
}

InstanceLock::InstanceLock(const QString& programFolder)
    : path_(lockPathFor(programFolder)), lock_(std::make_unique<QLockFile>(path_)) {
    // Age never makes a lock stale: a copy may run for months. A lock whose owner process is
    // gone is still recognised as stale and taken over.
    lock_->setStaleLockTime(0);
}

bool InstanceLock::tryLock() {
    if (lock_->isLocked())
        return true;
    return lock_->tryLock(0);
}

bool InstanceLock::isLocked() const {
    return lock_->isLocked();
}

void InstanceLock::unlock() {
    lock_->unlock();
}

} // namespace qv
