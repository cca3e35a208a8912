/*
 * Runs one file copy through AtomicCopy and turns its byte counts into caption, frame and
 * percentage signals. DataBackup and DataUpdate announce their caption, show the frame, call
 * CopyFile and hide the frame again. CopyFile resets bytesCopied_ and feeds a progress callback
 * that emits each changed percentage. The host forms wrap the same calls in a HostBinding, which
 * ties those signals to named widgets of a window only until the call returns.
 */
#include "backup/jobs/FileHandle.h"

#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/AtomicCopy.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace qv {

namespace {

// Progress is reckoned in chunks of this many bytes, whatever block size the copy itself uses.
constexpr qint64 kChunk = 1024;

// Binds a FileHandle's reports to a host's elements for the life of one call.
class HostBinding {
public:
    // Each element is looked up by objectName among all descendants of the host; one that is
    // missing or of another type leaves its signal unbound.
    HostBinding(FileHandle& handle, QWidget* host) {
        if (!host)
            return;
        if (QWidget* frame = host->findChild<QWidget*>(QStringLiteral("Frame1"))) {
            links_ << QObject::connect(&handle, &FileHandle::frameVisibleChanged, frame,
                                       [frame](bool visible) {
                                           frame->setVisible(visible);
                                           if (visible)
                                               frame->repaint();
                                       });
        }
        if (QLabel* label = host->findChild<QLabel*>(QStringLiteral("lblG")))
            links_ << QObject::connect(&handle, &FileHandle::captionChanged, label,
                                       &QLabel::setText);
        if (QProgressBar* bar = host->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))) {
            bar->setRange(0, 100);
            // The copy holds this thread: the bar repaints at once.
            links_ << QObject::connect(&handle, &FileHandle::progressChanged, bar,
                                       [bar](int value) {
                                           bar->setValue(value);
                                           bar->repaint();
                                       });
        }
    }
    // Dropping the connections on return keeps a later call from adding a second set, which would
    // update each widget twice.
    ~HostBinding() {
        for (const QMetaObject::Connection& link : links_)
            QObject::disconnect(link);
    }
    HostBinding(const HostBinding&) = delete;
    HostBinding& operator=(const HostBinding&) = delete;

private:
    QList<QMetaObject::Connection> links_;
};

} // namespace

QString FileHandle::BackupCaption() {
    return QStringLiteral("正在进行数据备份。。。");
}

QString FileHandle::RestoreCaption() {
    return QStringLiteral("正在进行数据恢复。。。");
}

int FileHandle::PercentDone(qint64 remaining, qint64 total) {
    // Rounded to the nearest whole number, ties to even.
    const qint64 scaled = remaining * 100;
    // Works in integers: remaining 1976 of total 3000 gives scaled 197600, left 65 and rest 2600;
    // since 5200 > 3000, left becomes 66 and the result is 34. A tie such as 3 of 200 moves the
    // odd left 1 to 2, giving 98. total must not be 0.
    qint64 left = scaled / total;
    const qint64 rest = scaled % total;
    if (2 * rest > total || (2 * rest == total && (left % 2) != 0))
        ++left;
    return int(100 - left);
}

bool FileHandle::DataBackup(const QString& source, const QString& target, QString* error,
                            const std::atomic_bool* cancel) {
    Q_EMIT captionChanged(BackupCaption());
    Q_EMIT frameVisibleChanged(true);
    if (!CopyFile(source, target, error, cancel))
        return false;
    Q_EMIT frameVisibleChanged(false);
    return true;
}

bool FileHandle::DataUpdate(const QString& source, const QString& target) {
    Q_EMIT captionChanged(RestoreCaption());
    Q_EMIT frameVisibleChanged(true);
    QString error;
    if (CopyFile(source, target, &error)) {
        Q_EMIT frameVisibleChanged(false);
        return true;
    }
    Q_EMIT frameVisibleChanged(false);
    ShowErrMsg(error);
    return false;
}

bool FileHandle::CopyFile(const QString& source, const QString& target, QString* error,
                          const std::atomic_bool* cancel) {
    qint64 chunksShown = 0;
    int shown = -1;
    // Reset first, so a copy that fails before its first block reads 0.
    bytesCopied_ = 0;
    const auto progress = [&](qint64 copied, qint64 total) {
        bytesCopied_ = copied;
        // Every 1024-byte chunk finished by this block gets its value, as a chunked copy
        // would report it; only changes are reported.
        const qint64 chunksDone = copied == total ? (total + kChunk - 1) / kChunk : copied / kChunk;
        for (; chunksShown < chunksDone; ++chunksShown) {
            const qint64 written = qMin((chunksShown + 1) * kChunk, total);
            const int value = PercentDone(total - written, total);
            if (value != shown) {
                shown = value;
                Q_EMIT progressChanged(value);
            }
        }
    };
    return AtomicCopy(source, target, progress, error, cancel);
}

bool FileHandle::DataBackup(QWidget* host, const QString& source, const QString& target,
                            QString* error) {
    // The binding's destructor runs after the call returns, so the widgets get every signal of
    // this call and none after it.
    HostBinding binding(*this, host);
    return DataBackup(source, target, error);
}

bool FileHandle::DataUpdate(QWidget* host, const QString& source, const QString& target) {
    HostBinding binding(*this, host);
    return DataUpdate(source, target);
}

bool FileHandle::CopyFile(QWidget* host, const QString& source, const QString& target,
                          QString* error) {
    HostBinding binding(*this, host);
    return CopyFile(source, target, error);
}

} // namespace qv
