#include "backup/jobs/AtomicCopy.h"

#include "platform/ui/SystemErrorText.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qv {

namespace {

// Bytes handed to the kernel per call; the progress is reported between blocks.
constexpr qint64 kBlock = qint64(1) << 20;
// How often a source that changes while it is read is copied before the run gives up.
constexpr int kCopyAttempts = 4;

const char kTempPrefix[] = ".qvbackup-";
const char kTempSuffix[] = ".tmp";

QString readFailure(const QString& path, int err) {
    return QStringLiteral("无法读取源文件“%1”：%2").arg(path, ui::SystemErrorText(err));
}

QString writeFailure(const QString& path, int err) {
    return QStringLiteral("无法写入备份文件“%1”：%2").arg(path, ui::SystemErrorText(err));
}

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    for (; value >= 1024 && unit < 3; ++unit)
        value /= 1024;
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 1), QLatin1String(units[unit]));
}

// A full disk or quota named in plain words: what the copy needs and that nothing was lost.
QString spaceFailure(const QString& target, int err, qint64 needed, qint64 available,
                     bool replacing) {
    QString text =
        QStringLiteral("无法写入备份文件“%1”：%2。").arg(target, ui::SystemErrorText(err));
    if (replacing)
        text +=
            QStringLiteral("新的备份要先完整写在原有备份的旁边，然后才替换它，因此备份所在的磁盘"
                           "需要另有约 %1 的可用空间")
                .arg(sizeText(needed));
    else
        text += QStringLiteral("这份备份需要约 %1 的可用空间").arg(sizeText(needed));
    if (err == ENOSPC && available >= 0)
        text += QStringLiteral("（开始备份时只有 %1 可用）").arg(sizeText(available));
    text += QStringLiteral("。");
    if (replacing)
        text += QStringLiteral("原有的备份文件保持不变。");
    return text;
}

bool isTempName(const char* name) {
    const size_t length = std::strlen(name);
    const size_t prefix = sizeof kTempPrefix - 1;
    const size_t suffix = sizeof kTempSuffix - 1;
    if (length <= prefix + suffix || std::strncmp(name, kTempPrefix, prefix) != 0 ||
        std::strcmp(name + length - suffix, kTempSuffix) != 0)
        return false;
    for (size_t i = prefix; i < length - suffix; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    // Returns 0 or the errno of a failed close (which can carry a late write error).
    int close() {
        int err = 0;
        if (fd_ >= 0 && ::close(fd_) != 0)
            err = errno;
        fd_ = -1;
        return err;
    }

private:
    int fd_;
};

// Removes the temporary file unless the copy was committed.
class TempGuard {
public:
    ~TempGuard() {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    void set(const QByteArray& path) { path_ = path; }
    void release() { path_.clear(); }

private:
    QByteArray path_;
};

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool writeAll(int fd, const char* data, qint64 size, int* err) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Size, modification and change time: what moves when anyone writes to the file.
bool unchanged(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Temporary files of copies that were killed. A running copy holds an exclusive lock on its
// file, so whatever can be locked is a leftover; only this program's own names are looked at.
void removeLeftovers(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempName(entry->d_name))
            continue;
        Fd file(::openat(dirFd, entry->d_name,
                         O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
        struct stat opened {};
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file that was locked, not one put there since.
        struct stat named {};
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, opened))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates and locks a temporary file in the target's folder. Owner-only from the start: the
// backup's own mode is applied once the bytes are in.
int createTemp(const QByteArray& prefix, QByteArray* name, int* err) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = prefix + kTempPrefix +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kTempSuffix;
        Fd fd(::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            *err = errno;
            return -1;
        }
        // Another copy's clean-up may have taken the new file for a leftover before it was
        // locked: then it is (being) removed, and a fresh name is tried.
        const int locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) != 0 || ::stat(name->constData(), &named) != 0 ||
            !sameFile(opened, named))
            continue;
        return fd.release();
    }
    *err = EEXIST;
    return -1;
}

enum class Pass { Complete, Changed, Failed };

struct PassState {
    int in = -1;
    int out = -1;
    qint64 total = 0; // the source's reported length
    qint64 copied = 0;
    bool kernelCopy = true;
    std::unique_ptr<char[]> buffer;
    int err = 0;
    bool readSide = false;
};

// One pass over the source, until the end of its data: a pseudo-file that reports length 0
// still yields its bytes. A source that grows past its reported length is a change.
Pass copyPass(PassState& s, const CopyProgress& progress, const std::atomic_bool* cancel,
              bool* cancelled) {
    s.copied = 0;
    for (;;) {
        if (cancel && cancel->load()) {
            *cancelled = true;
            return Pass::Failed;
        }
        qint64 moved = 0;
        if (s.kernelCopy && s.copied < s.total) {
            const ssize_t n = ::copy_file_range(s.in, nullptr, s.out, nullptr,
                                                size_t(qMin(kBlock, s.total - s.copied)), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Not supported here, failed, or a file system that reports nothing through
                // it: plain reads and writes tell what really is there and which side failed.
                s.kernelCopy = false;
                continue;
            }
            moved = n;
        } else {
            if (!s.buffer)
                s.buffer.reset(new char[kBlock]);
            const ssize_t n = ::read(s.in, s.buffer.get(), size_t(kBlock));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                s.err = errno;
                s.readSide = true;
                return Pass::Failed;
            }
            if (n == 0)
                return Pass::Complete;
            if (!writeAll(s.out, s.buffer.get(), n, &s.err)) {
                s.readSide = false;
                return Pass::Failed;
            }
            moved = n;
        }
        s.copied += moved;
        if (s.total > 0 && s.copied > s.total)
            return Pass::Changed;
        if (progress)
            progress(s.copied, qMax(s.total, s.copied));
    }
}

bool rewind(const PassState& s) {
    return ::lseek(s.in, 0, SEEK_SET) == 0 && ::ftruncate(s.out, 0) == 0 &&
           ::lseek(s.out, 0, SEEK_SET) == 0;
}

// The backup gets the source's permission bits, never more than the backup it replaces had,
// and the source's times; as root also its owner. None of it fails the copy.
void applyMetadata(int out, const struct stat& source, const struct stat* old) {
    mode_t mode = source.st_mode & 0777;
    if (old)
        mode &= old->st_mode & 0777;
    if (::geteuid() == 0) {
        [[maybe_unused]] const int owned = ::fchown(out, source.st_uid, source.st_gid);
    }
    struct stat mine {};
    if (::fstat(out, &mine) == 0 && mine.st_gid != source.st_gid) {
        [[maybe_unused]] const int grouped = ::fchown(out, uid_t(-1), source.st_gid);
        if (::fstat(out, &mine) == 0 && mine.st_gid != source.st_gid) {
            // Another group than the source's: its members get no more than everybody.
            mode &= ~mode_t(0070) | ((mode & 0007) << 3);
        }
    }
    ::fchmod(out, mode);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
}

} // namespace

QString CopyCancelledText(const QString& target) {
    return QStringLiteral("备份“%1”已中止，原有的备份文件保持不变。").arg(target);
}

bool AtomicCopy(const QString& source, const QString& target, const CopyProgress& progress,
                QString* error, const std::atomic_bool* cancel) {
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);

    // Non-blocking so that a pipe named as source can't hang the program before it is refused.
    Fd in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0)
        return fail(error, readFailure(source, errno));
    struct stat sourceInfo {};
    if (::fstat(in.get(), &sourceInfo) != 0)
        return fail(error, readFailure(source, errno));
    if (S_ISDIR(sourceInfo.st_mode))
        return fail(error, readFailure(source, EISDIR));
    if (!S_ISREG(sourceInfo.st_mode))
        return fail(error, QStringLiteral("源文件“%1”不是普通文件，无法备份。").arg(source));

    struct stat targetInfo {};
    bool replacing = false;
    if (::stat(targetName.constData(), &targetInfo) == 0) {
        if (S_ISDIR(targetInfo.st_mode))
            return fail(error, writeFailure(target, EISDIR));
        if (sameFile(targetInfo, sourceInfo))
            return fail(error, QStringLiteral("源文件“%1”与备份文件“%2”是同一个文件，无法备份。")
                                   .arg(source, target));
        replacing = S_ISREG(targetInfo.st_mode);
    }

    const qsizetype slash = targetName.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : targetName.left(slash + 1);
    const QByteArray prefix = slash < 0 ? QByteArray() : folder;
    removeLeftovers(folder);

    struct statvfs space {};
    const qint64 available =
        ::statvfs(folder.constData(), &space) == 0 ? qint64(space.f_bavail) * space.f_frsize : -1;
    const auto writeFailed = [&](int err, qint64 needed) {
        if (err == ENOSPC || err == EDQUOT)
            return fail(error, spaceFailure(target, err, needed, available, replacing));
        return fail(error, writeFailure(target, err));
    };

    // A fresh name in the target's folder, so the final rename stays on one file system.
    QByteArray tempName;
    int createErr = 0;
    Fd out(createTemp(prefix, &tempName, &createErr));
    if (out.get() < 0)
        return writeFailed(createErr, sourceInfo.st_size);
    // Declared after the file: a failed copy removes it while still holding its lock.
    TempGuard guard;
    guard.set(tempName);

    PassState pass;
    pass.in = in.get();
    pass.out = out.get();
    struct stat settled {};
    bool done = false;
    for (int attempt = 0; attempt < kCopyAttempts && !done; ++attempt) {
        struct stat before {};
        if (::fstat(in.get(), &before) != 0)
            return fail(error, readFailure(source, errno));
        if (attempt > 0 && !rewind(pass))
            return fail(error, writeFailure(target, errno));
        pass.total = before.st_size;
        bool cancelled = false;
        const Pass result = copyPass(pass, progress, cancel, &cancelled);
        if (cancelled)
            return fail(error, CopyCancelledText(target));
        if (result == Pass::Failed) {
            if (pass.readSide)
                return fail(error, readFailure(source, pass.err));
            return writeFailed(pass.err, qMax(pass.total, pass.copied));
        }
        if (::fstat(in.get(), &settled) != 0)
            return fail(error, readFailure(source, errno));
        done = result == Pass::Complete && unchanged(before, settled);
    }
    if (!done)
        return fail(error,
                    QStringLiteral("源文件“%1”在复制过程中一直在被改动（已复制 %2 次），"
                                   "无法得到完整一致的备份。%3")
                        .arg(source, QString::number(kCopyAttempts),
                             replacing ? QStringLiteral("原有的备份文件保持不变。") : QString()));
    if (pass.copied == 0 && settled.st_size > 0)
        return fail(error, QStringLiteral("源文件“%1”报告的长度为 %2，却读不出任何数据，"
                                          "备份没有完成。")
                               .arg(source, sizeText(settled.st_size)));

    applyMetadata(out.get(), settled, replacing ? &targetInfo : nullptr);
    if (::fsync(out.get()) != 0)
        return writeFailed(errno, pass.copied);
    // Renamed while still open: the lock keeps other copies' clean-up off the finished file.
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return fail(error, writeFailure(target, errno));
    guard.release();
    out.close();

    // Make the rename itself durable; the copy is complete either way.
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

} // namespace qv
