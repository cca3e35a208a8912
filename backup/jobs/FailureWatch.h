#pragma once

#include "backup/jobs/BackupRun.h"

#include <QList>
#include <QMap>
#include <QObject>

namespace qv {

// Keeps track of the jobs whose last run failed, for a program that mostly runs unseen: it says
// when a job starts failing (once, again only after a success in between) and whether the user
// still has to be warned (from a new failure until the user has looked, or until every failing
// job has succeeded again).
class FailureWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True while the user is to be warned.
    bool warning() const { return warning_; }
    // The last failed run of each job that is failing, by 序号.
    QList<BackupRun> failing() const { return failing_.values(); }

public Q_SLOTS:
    // Takes every ended run (BackupQueue::runFinished).
    void runFinished(const qv::BackupRun& run);
    // The user has looked (opened the job list): no warning until a job starts failing anew.
    void acknowledge();

Q_SIGNALS:
    // A job that was not failing has failed: `run` carries its text.
    void startedFailing(const qv::BackupRun& run);
    void warningChanged(bool warning);

private:
    void setWarning(bool on);

    QMap<qint64, BackupRun> failing_;
    bool warning_ = false;
};

} // namespace qv
