#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class QWidget;

namespace qv {

// Copies one file to another and reports a caption, the progress frame's visibility and a
// percentage by signals, which a window binds to its progress elements. It owns no widget and
// may run on any thread (its signals then reach the window queued).
//
// Progress counts in 1024-byte chunks: after each chunk the value is
// 100 - round(remaining * 100 / total) (ties to even), so a 3000-byte file reports 34, 68, 100 and
// an empty file reports nothing. The bytes themselves move in large blocks; a value is reported
// only when it changes.
//
// The target is replaced atomically (see AtomicCopy): a failed copy leaves any old target as it
// was and no partial file behind. `cancel`, when given, stops the copy at its next block.
//
// The forms taking a host bind, for that call, the host's elements found by objectName: "lblG"
// (QLabel, the caption), "Frame1" (the frame holding the other two) and "ProgressBar1"
// (QProgressBar, 0 to 100). Missing elements are skipped; the host may be null.
class FileHandle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The captions of the two operations.
    static QString BackupCaption();
    static QString RestoreCaption();

    // Caption "正在进行数据备份。。。", frame shown, CopyFile, frame hidden; returns true.
    // On failure returns false at once with the frame still shown and the description in *error:
    // the caller hides the frame and reports it.
    bool DataBackup(const QString& source, const QString& target, QString* error = nullptr,
                    const std::atomic_bool* cancel = nullptr);
    // As DataBackup with the caption "正在进行数据恢复。。。", but reports its own failure:
    // hides the frame, shows the description in the common error box and returns false.
    bool DataUpdate(const QString& source, const QString& target);
    // The copy itself with its progress; false with *error set when it fails.
    bool CopyFile(const QString& source, const QString& target, QString* error = nullptr,
                  const std::atomic_bool* cancel = nullptr);

    bool DataBackup(QWidget* host, const QString& source, const QString& target,
                    QString* error = nullptr);
    bool DataUpdate(QWidget* host, const QString& source, const QString& target);
    bool CopyFile(QWidget* host, const QString& source, const QString& target,
                  QString* error = nullptr);

    // The bytes the last CopyFile of this object moved (also when it failed part way).
    qint64 bytesCopied() const { return bytesCopied_; }

    // The value reported after a chunk, with `remaining` of `total` bytes still to copy.
    static int PercentDone(qint64 remaining, qint64 total);

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void frameVisibleChanged(bool visible);
    void progressChanged(int percent);

private:
    qint64 bytesCopied_ = 0;
};

} // namespace qv
