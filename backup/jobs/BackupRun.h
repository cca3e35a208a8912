#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace qv {

// Why a run was started.
enum class RunKind { Scheduled, CatchUp, Manual };

// One run of one job, as queued for the copy worker and as reported when it has ended.
struct BackupRun {
    // What is asked: filled by whoever queues the run.
    qint64 jobNumber = 0;  // the job's 序号
    QString fileName;      // the job's 文件名 cell
    QString source;        // the source path as the job names it
    QString target;        // the target path actually written (trimmed, stamped when stamped)
    bool overwrite = true; // 覆盖方式: true replaces the target, false wrote a stamped copy
    RunKind kind = RunKind::Scheduled;

    // What happened: filled when the run has ended. Times are UTC.
    QDateTime started;
    QDateTime finished;
    qint64 bytes = 0; // bytes copied
    bool ok = false;  // true: the target holds a complete copy
    QString error;    // the failure's text when !ok (as shown to the user)
};

} // namespace qv

Q_DECLARE_METATYPE(qv::BackupRun)
