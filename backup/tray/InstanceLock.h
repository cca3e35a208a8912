#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace qv {

// One running copy per job database. The lock file carries the owner's process id, so a copy
// that crashed or was killed never blocks the next start.
class InstanceLock {
public:
    explicit InstanceLock(const QString& programFolder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this copy now holds the lock (or already held it).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    // Where the lock lives: beside the job database, in the program folder or, when the user
    // may not write that folder (an installed program), in the user's data folder.
    QString lockPath() const { return path_; }

    static QString lockPathFor(const QString& programFolder);

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace qv
