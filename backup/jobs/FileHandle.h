#pragma once

#include <QString>

class QWidget;

namespace qv {

// Copies one file to another while a progress host shows a caption and a percentage.
//
// The progress host is any widget holding, by objectName: "lblG" (QLabel, the caption),
// "Frame1" (QFrame or QGroupBox holding the other two; shown while a copy runs) and
// "ProgressBar1" (QProgressBar, 0 to 100). Missing elements are skipped; the host may be null.
//
// Progress counts in 1024-byte chunks: after each chunk the bar's value is
// 100 - round(remaining * 100 / total) (ties to even), so a 3000-byte file shows 34, 68, 100 and
// an empty file shows nothing. The bytes themselves move in large blocks; the bar is repainted
// whenever its value changes because the copy holds the thread.
//
// The target is replaced atomically (see AtomicCopy): a failed copy leaves any old target as it
// was and no partial file behind.
class FileHandle {
public:
    // Caption "正在进行数据备份。。。", Frame1 shown, CopyFile, Frame1 hidden; returns true.
    // On failure returns false at once with Frame1 still shown and the description in *error:
    // the caller hides Frame1 and reports it.
    bool DataBackup(QWidget* host, const QString& source, const QString& target,
                    QString* error = nullptr);
    // As DataBackup with the caption "正在进行数据恢复。。。", but reports its own failure:
    // hides Frame1, shows the description in the common error box and returns false.
    bool DataUpdate(QWidget* host, const QString& source, const QString& target);
    // The copy itself with the progress bar; false with *error set when it fails.
    bool CopyFile(QWidget* host, const QString& source, const QString& target,
                  QString* error = nullptr);
};

} // namespace qv
