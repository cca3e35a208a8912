#include "backup/jobs/FileHandle.h"

#include "backup/data/ShowErrMsg.h"
#include "backup/jobs/AtomicCopy.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace qv {

namespace {

constexpr qint64 kChunk = 1024;

QWidget* frameOf(QWidget* host) {
    return host ? host->findChild<QWidget*>(QStringLiteral("Frame1")) : nullptr;
}

void setFrameVisible(QWidget* host, bool visible) {
    if (QWidget* frame = frameOf(host)) {
        frame->setVisible(visible);
        if (visible)
            frame->repaint();
    }
}

void setCaption(QWidget* host, const QString& text) {
    if (QLabel* label = host ? host->findChild<QLabel*>(QStringLiteral("lblG")) : nullptr)
        label->setText(text);
}

// 100 - (remaining * 100 / total), rounded to the nearest whole number, ties to even.
int percentDone(qint64 remaining, qint64 total) {
    const qint64 scaled = remaining * 100;
    qint64 left = scaled / total;
    const qint64 rest = scaled % total;
    if (2 * rest > total || (2 * rest == total && (left % 2) != 0))
        ++left;
    return int(100 - left);
}

bool runBackupOrRestore(QWidget* host, const QString& caption, const QString& source,
                        const QString& target, QString* error) {
    setCaption(host, caption);
    setFrameVisible(host, true);
    if (!FileHandle().CopyFile(host, source, target, error))
        return false;
    setFrameVisible(host, false);
    return true;
}

} // namespace

bool FileHandle::DataBackup(QWidget* host, const QString& source, const QString& target,
                            QString* error) {
    return runBackupOrRestore(host, QStringLiteral("正在进行数据备份。。。"), source, target,
                              error);
}

bool FileHandle::DataUpdate(QWidget* host, const QString& source, const QString& target) {
    QString error;
    if (runBackupOrRestore(host, QStringLiteral("正在进行数据恢复。。。"), source, target, &error))
        return true;
    setFrameVisible(host, false);
    ShowErrMsg(error);
    return false;
}

bool FileHandle::CopyFile(QWidget* host, const QString& source, const QString& target,
                          QString* error) {
    QProgressBar* bar =
        host ? host->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")) : nullptr;
    if (bar)
        bar->setRange(0, 100);

    qint64 chunksShown = 0;
    const auto progress = [&](qint64 copied, qint64 total) {
        if (!bar)
            return;
        // Every 1024-byte chunk finished by this block gets its value, as a chunked copy
        // would show it; the bar only repaints when the value moves.
        const qint64 chunksDone = copied == total ? (total + kChunk - 1) / kChunk : copied / kChunk;
        for (; chunksShown < chunksDone; ++chunksShown) {
            const qint64 written = qMin((chunksShown + 1) * kChunk, total);
            const int value = percentDone(total - written, total);
            if (value != bar->value()) {
                bar->setValue(value);
                bar->repaint();
            }
        }
    };
    return AtomicCopy(source, target, progress, error);
}

} // namespace qv
