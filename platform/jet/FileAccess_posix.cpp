#include "platform/jet/FileAccess.h"

#include "platform/ui/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::jet {

namespace {

constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

} // namespace

bool createFileLike(const QString& path, const QString& model, QString* error, bool* exists) {
    mode_t mode = kPrivateMode;
    struct stat st {};
    if (!model.isEmpty() && ::stat(QFile::encodeName(model).constData(), &st) == 0)
        mode = st.st_mode & kPermissionBits;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (exists)
        *exists = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        if (error)
            *error = qv::ui::SystemErrorText(errno);
        return false;
    }
    // The umask may have narrowed the bits; the copy keeps exactly what the database had.
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

void takeOwnershipOf(const QString& model, const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(model).constData(), &st) != 0)
        return;
    const QByteArray name = QFile::encodeName(path);
    // Only root may give a file away; a user may still set a group of their own.
    if (::chown(name.constData(), st.st_uid, st.st_gid) != 0 &&
        ::chown(name.constData(), uid_t(-1), st.st_gid) != 0) {
        // Neither: the file stays its creator's, with the database's bits.
    }
    // A change of owner can clear bits; set them again (never wider than the database's).
    ::chmod(name.constData(), st.st_mode & kPermissionBits);
}

} // namespace qv::jet
