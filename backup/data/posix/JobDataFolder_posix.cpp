#include "backup/data/JobDataFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

bool FolderRefusesFiles(const QString& folder) {
    // The effective rights, as an open would meet them: a root process that has given up its
    // right to pass over permissions is refused here too.
    if (folder.isEmpty() ||
        faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

bool SyncToDisk(QFileDevice& file) {
    return file.flush() && fsync(file.handle()) == 0;
}

} // namespace qv
