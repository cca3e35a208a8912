#include "backup/jobs/AtomicCopy.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Bytes handed to the kernel per call; the progress is reported between blocks.
constexpr qint64 kBlock = qint64(1) << 20;

QString systemText(int err) {
    char buffer[256];
    // GNU strerror_r: may return a static text instead of filling the buffer.
    return QString::fromLocal8Bit(strerror_r(err, buffer, sizeof buffer));
}

QString readFailure(const QString& path, int err) {
    return QStringLiteral("无法读取源文件“%1”：%2").arg(path, systemText(err));
}

QString writeFailure(const QString& path, int err) {
    return QStringLiteral("无法写入备份文件“%1”：%2").arg(path, systemText(err));
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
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
    const qint64 total = sourceInfo.st_size;

    struct stat targetInfo {};
    if (::stat(targetName.constData(), &targetInfo) == 0) {
        if (S_ISDIR(targetInfo.st_mode))
            return fail(error, writeFailure(target, EISDIR));
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
            return fail(error, QStringLiteral("源文件“%1”与备份文件“%2”是同一个文件，无法备份。")
                                   .arg(source, target));
    }

    const qsizetype slash = targetName.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : targetName.left(slash + 1);
    const QByteArray prefix = slash < 0 ? QByteArray() : folder;

    // A fresh name in the target's folder, so the final rename stays on one file system.
    TempGuard guard;
    Fd out;
    QByteArray tempName;
    for (int attempt = 0; out.get() < 0; ++attempt) {
        tempName = prefix + ".qvbackup-" +
                   QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        // 0666 under the umask: the backup gets the permissions of any newly created file.
        out.reset(
            ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (out.get() < 0 && (errno != EEXIST || attempt >= 100))
            return fail(error, writeFailure(target, errno));
    }
    guard.set(tempName);

    std::unique_ptr<char[]> buffer;
    bool kernelCopy = true;
    qint64 copied = 0;
    while (copied < total) {
        if (cancel && cancel->load())
            return fail(error, CopyCancelledText(target));
        const qint64 want = qMin(kBlock, total - copied);
        qint64 moved = 0;
        if (kernelCopy) {
            const ssize_t n =
                ::copy_file_range(in.get(), nullptr, out.get(), nullptr, size_t(want), 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // Not supported here, or failed: redo the block with plain reads and writes,
                // which also tell which side failed.
                kernelCopy = false;
                continue;
            }
            moved = n;
        } else {
            if (!buffer)
                buffer.reset(new char[kBlock]);
            const ssize_t n = ::read(in.get(), buffer.get(), size_t(want));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(error, readFailure(source, errno));
            }
            int err = 0;
            if (n > 0 && !writeAll(out.get(), buffer.get(), n, &err))
                return fail(error, writeFailure(target, err));
            moved = n;
        }
        if (moved == 0)
            return fail(error,
                        QStringLiteral("源文件“%1”在复制过程中变短了，备份没有完成。").arg(source));
        copied += moved;
        if (progress)
            progress(copied, total);
    }

    if (::fsync(out.get()) != 0)
        return fail(error, writeFailure(target, errno));
    if (const int err = out.close())
        return fail(error, writeFailure(target, err));
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return fail(error, writeFailure(target, errno));
    guard.release();

    // Make the rename itself durable; the copy is complete either way.
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

} // namespace qv
