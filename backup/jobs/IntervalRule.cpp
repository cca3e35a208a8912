#include "backup/jobs/IntervalRule.h"

#include <cmath>
#include <limits>

namespace qv {

IntervalRule::Problem IntervalRule::check(const QString& cell, qint64* minutes) {
    const QString text = cell.trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (!ok) {
        // Not a whole number: a number with a fraction, or nothing the schedule can read.
        bool isNumber = false;
        const double value = text.toDouble(&isNumber);
        if (!isNumber || !std::isfinite(value))
            return Unreadable;
        if (value != std::floor(value))
            return value < 0 ? Negative : Fractional;
        if (value < 0)
            return Negative;
        // A whole number beyond what the counter reads; otherwise a spelling it does not read
        // (an exponent, a "+").
        return value > double(std::numeric_limits<qint64>::max()) ? TooLarge : Unreadable;
    }
    if (whole == 0)
        return Zero;
    if (whole < 0)
        return Negative;
    if (whole > std::numeric_limits<qint32>::max() / 60)
        return TooLarge;
    if (minutes)
        *minutes = whole;
    return None;
}

QString IntervalRule::skipReason(Problem problem) {
    switch (problem) {
    case None:
        return {};
    case Zero:
        return QStringLiteral("备份时间间隔为 0，不会按时备份");
    case Negative:
        return QStringLiteral("备份时间间隔为负数，不会按时备份");
    case Fractional:
        return QStringLiteral("备份时间间隔不是整数分钟，不会按时备份");
    case Unreadable:
        return QStringLiteral("备份时间间隔无法识别，不会按时备份");
    case TooLarge:
        return QStringLiteral("备份时间间隔过大，不会按时备份");
    }
    return {};
}

} // namespace qv
