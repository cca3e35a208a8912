#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace qv {

struct BackupRun;

// Runs one job once: makes the target folder, refuses a target that can't be a file path, stamps
// the target name unless the job overwrites, and copies the source there with a FileHandle while
// the progress host (the main window: "lblG", "Frame1", "ProgressBar1") shows progress.
//
// The main window owns one engine, built with itself as progress host, and calls GoCopyFile for
// "手动执行备份"; the scheduler calls it for due jobs. Every report is a modal box through the
// dialog service; callers need no result.
class CopyEngine {
public:
    explicit CopyEngine(QWidget* progressHost = nullptr);

    void setProgressHost(QWidget* host) { host_ = host; }
    QWidget* progressHost() const { return host_; }

    // The clock for the time stamp; local time now unless set (tests fix it).
    void setClock(std::function<QDateTime()> clock);

    // Runs the job with this source and target; `overwrite` is the job's 覆盖方式 cell
    // (trimmed "True" replaces the target, anything else writes a time-stamped copy).
    // `target` comes back trimmed and, when stamped, with the stamp. The source is used as given.
    // Refused target: "备份目标路径为非法字符串！" (title "错误"). Failed copy: Frame1 hidden and
    // the description in the common error box. An old target survives a failed copy unchanged.
    void GoCopyFile(QString& source, QString& target, const QString& overwrite);

    // The steps of a run that stay on the user-interface thread when the bytes are moved
    // elsewhere (BackupQueue): the target check, the folder chain and the stamp (by
    // run.overwrite). Sets run.target to the path to write. A refused target shows its refusal
    // (TargetRefusalText, title "错误") and returns false with run.error set to it.
    bool PrepareRun(BackupRun& run);

    // Trims `target` (in place); false when the system would refuse it (longer than the path
    // limit, a name longer than the name limit, a NUL) or, under the Windows path rules, when its
    // last separator comes before its first ":" (or it has a ":" and no separator); otherwise
    // creates the folder chain of the target (AddNewFolder) and returns true.
    bool MkDirFolder(QString& target);

    // Creates every level of `folder` ("/bak/2009/" creates "/", "/bak/", "/bak/2009/"); the text
    // after the last separator is not created. Failures are ignored; returns true.
    bool AddNewFolder(const QString& folder);

    // The stamp text for a moment: "yyyy-M-d H:mm:ss" (AddTimeStamp makes ":" into "_").
    static QString StampText(const QDateTime& moment);

    // True while GoCopyFile runs (including any box it shows).
    bool isRunning() const { return running_; }

private:
    QPointer<QWidget> host_;
    std::function<QDateTime()> clock_;
    bool running_ = false;
};

} // namespace qv
