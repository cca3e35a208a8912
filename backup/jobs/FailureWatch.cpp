/*
 * Tracks failing jobs from ended runs and keeps a warning from a job's first failure until it is
 * acknowledged or every job recovers.
 */
#include "backup/jobs/FailureWatch.h"

namespace qv {

void FailureWatch::runFinished(const BackupRun& run) {
    if (run.ok) {
        // The warning clears only when the last failing job succeeds.
        if (failing_.remove(run.jobNumber) && failing_.isEmpty())
            setWarning(false);
        return;
    }
    const bool isNew = !failing_.contains(run.jobNumber);
    failing_.insert(run.jobNumber, run);
    // A repeat failure updates the stored run but raises nothing.
    if (!isNew)
        return;
    setWarning(true);
    Q_EMIT startedFailing(run);
}

void FailureWatch::acknowledge() {
    setWarning(false);
}

void FailureWatch::setWarning(bool on) {
    if (warning_ == on)
        return;
    warning_ = on;
    Q_EMIT warningChanged(on);
}

} // namespace qv
