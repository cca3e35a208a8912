/*
 * Copies a source file by writing its bytes into a new temporary file in the target's folder and
 * then moving that file over the target, so a failed or cancelled copy leaves any earlier backup
 * as it was. AtomicCopy checks the source and the target, creates the temporary file, copies in
 * blocks while reporting progress and polling the cancel flag, then flushes, closes and moves.
 * Handle and TempGuard clean up on every early return.
 */
#include "backup/jobs/AtomicCopy.h"

#include <QDir>
#include <QRandomGenerator>

#include <memory>
#include <windows.h>

namespace qv {

namespace {

// 1 << 20 = 1048576 bytes per read; progress is reported after each block.
constexpr DWORD kBlock = 1u << 20;

QString readFailure(const QString& path, DWORD err) {
    return QStringLiteral("无法读取源文件“%1”：%2").arg(path, qt_error_string(int(err)));
}

QString writeFailure(const QString& path, DWORD err) {
    return QStringLiteral("无法写入备份文件“%1”：%2").arg(path, qt_error_string(int(err)));
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }
    bool close() {
        const bool ok = !valid() || CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

class TempGuard {
public:
    ~TempGuard() {
        if (!path_.isEmpty())
            DeleteFileW(reinterpret_cast<LPCWSTR>(path_.utf16()));
    }
    void set(const QString& path) { path_ = path; }
    void release() { path_.clear(); }

private:
    QString path_;
};

LPCWSTR wide(const QString& text) {
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

} // namespace

QString CopyCancelledText(const QString& target) {
    return QStringLiteral("备份“%1”已中止，原有的备份文件保持不变。").arg(target);
}

bool AtomicCopy(const QString& source, const QString& target, const CopyProgress& progress,
                QString* error, const std::atomic_bool* cancel) {
    const QString sourceName = QDir::toNativeSeparators(source);
    const QString targetName = QDir::toNativeSeparators(target);

    // Sharing read, write and delete lets the source be copied while other programs keep it open.
    Handle in(CreateFileW(wide(sourceName), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid()) {
        const DWORD err = GetLastError();
        // The open failed; a directory gets ERROR_DIRECTORY as its reason rather than the error
        // CreateFileW reported.
        const DWORD attributes = GetFileAttributesW(wide(sourceName));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return fail(error, readFailure(source, ERROR_DIRECTORY));
        return fail(error, readFailure(source, err));
    }
    BY_HANDLE_FILE_INFORMATION sourceInfo{};
    if (!GetFileInformationByHandle(in.get(), &sourceInfo))
        return fail(error, readFailure(source, GetLastError()));
    // Pipes, consoles and other devices are refused; only disk files are copied.
    if (GetFileType(in.get()) != FILE_TYPE_DISK)
        return fail(error, QStringLiteral("源文件“%1”不是普通文件，无法备份。").arg(source));
    // Example: high 1 and low 0 give 4294967296 bytes, the length the copy loop runs to.
    const qint64 total = (qint64(sourceInfo.nFileSizeHigh) << 32) | qint64(sourceInfo.nFileSizeLow);

    {
        // No access rights plus backup semantics let a directory target open too; a target that
        // cannot be opened skips these checks.
        Handle existing(CreateFileW(wide(targetName), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION targetInfo{};
        if (existing.valid() && GetFileInformationByHandle(existing.get(), &targetInfo)) {
            if (targetInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                return fail(error, writeFailure(target, ERROR_DIRECTORY));
            // Same volume serial and file index means the same file reached by another name or
            // link.
            if (targetInfo.dwVolumeSerialNumber == sourceInfo.dwVolumeSerialNumber &&
                targetInfo.nFileIndexHigh == sourceInfo.nFileIndexHigh &&
                targetInfo.nFileIndexLow == sourceInfo.nFileIndexLow)
                return fail(error,
                            QStringLiteral("源文件“%1”与备份文件“%2”是同一个文件，无法备份。")
                                .arg(source, target));
        }
    }

    const qsizetype slash = targetName.lastIndexOf(QLatin1Char('\\'));
    const QString prefix = slash < 0 ? QString() : targetName.left(slash + 1);

    // Declared before out so it is destroyed after it: the handle, opened without sharing, is
    // closed before the file is deleted.
    TempGuard guard;
    Handle out;
    QString tempName;
    for (int attempt = 0; !out.valid(); ++attempt) {
        tempName = prefix + QStringLiteral(".qvbackup-") +
                   QString::number(QRandomGenerator::global()->generate64(), 36) +
                   QStringLiteral(".tmp");
        // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, and a new random name is
        // tried, up to 101 names in all.
        out.reset(CreateFileW(wide(tempName), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.valid()) {
            const DWORD err = GetLastError();
            if (err != ERROR_FILE_EXISTS || attempt >= 100)
                return fail(error, writeFailure(target, err));
        }
    }
    guard.set(tempName);

    std::unique_ptr<char[]> buffer(new char[kBlock]);
    qint64 copied = 0;
    // Stops at the length seen at open, so bytes appended later are not copied; an empty source
    // gives an empty file and no progress call.
    while (copied < total) {
        if (cancel && cancel->load())
            return fail(error, CopyCancelledText(target));
        const DWORD want = DWORD(qMin(qint64(kBlock), total - copied));
        DWORD got = 0;
        if (!ReadFile(in.get(), buffer.get(), want, &got, nullptr))
            return fail(error, readFailure(source, GetLastError()));
        if (got == 0)
            return fail(error,
                        QStringLiteral("源文件“%1”在复制过程中变短了，备份没有完成。").arg(source));
        DWORD put = 0;
        if (!WriteFile(out.get(), buffer.get(), got, &put, nullptr) || put != got)
            return fail(error, writeFailure(target, GetLastError()));
        copied += got;
        if (progress)
            progress(copied, total);
    }

    if (!FlushFileBuffers(out.get()))
        return fail(error, writeFailure(target, GetLastError()));
    // The temporary file was opened without FILE_SHARE_DELETE, so it must be closed before it can
    // be moved.
    if (!out.close())
        return fail(error, writeFailure(target, GetLastError()));
    // Replaces an earlier backup, and write-through returns only once the move is on disk; on
    // failure the earlier backup stays and the guard deletes the temporary file.
    if (!MoveFileExW(wide(tempName), wide(targetName),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(error, writeFailure(target, GetLastError()));
    guard.release();
    return true;
}

} // namespace qv
