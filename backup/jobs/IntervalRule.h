#pragma once

#include <QString>

namespace qv {

// Whether the schedule can run a job with this 备份时间 cell, and why not. The scheduler runs a
// job only at a positive whole number of minutes that fits its counter; every other row is
// skipped, and the job list says why.
class IntervalRule {
public:
    enum Problem { None, Zero, Negative, Fractional, Unreadable, TooLarge };

    // The cell's problem; *minutes (when given) holds the interval when there is none.
    static Problem check(const QString& cell, qint64* minutes = nullptr);
    // What the job list shows for a skipped row; empty for None.
    static QString skipReason(Problem problem);
};

} // namespace qv
