#include "backup/tray/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {
const char kLockName[] = "Backup.lock";
}

QString InstanceLock::lockPathFor(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    if (folder.isDir() && folder.isWritable())
        return QDir(programFolder).filePath(QLatin1String(kLockName));
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray id = QCryptographicHash::hash(QDir(programFolder).absolutePath().toUtf8(),
                                                   QCryptographicHash::Sha1)
                              .toHex()
                              .left(16);
    return QDir(runtime).filePath(QStringLiteral("Quorvel-") + QString::fromLatin1(id) +
                                  QStringLiteral(".lock"));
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
