/*
 * Checks a path against the system's limits and turns a breach into a Chinese sentence.
 * checkPathLimits tests for a NUL first, then the whole encoded length, then each piece between
 * slashes, and returns at the first breach it finds. breachText reads only the kind, bytes and
 * limit that the check filled in.
 */
#include "platform/ui/PathLimits.h"

#include <QFile>

namespace qv::paths {

PathLimitBreach checkPathLimits(const QString& path) {
    PathLimitBreach breach;
    // Checked first, so a path holding a NUL reports HoldsNul with bytes and limit left at 0,
    // whatever its length.
    if (path.contains(QChar(0))) {
        breach.kind = PathLimitBreach::HoldsNul;
        return breach;
    }
    // Lengths are counted in the bytes the system receives, not in characters: under a UTF-8
    // locale one Chinese character counts as 3 bytes.
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() > pathByteLimit()) {
        breach.kind = PathLimitBreach::PathTooLong;
        breach.bytes = encoded.size();
        breach.limit = pathByteLimit();
        return breach;
    }
    qsizetype start = 0;
    // The loop runs up to i == size so that the last piece, which has no slash after it, is
    // measured too. For "a/bcd" the pieces measure 1 at i=1 and 5-2=3 at i=5; a leading or doubled
    // slash gives a piece of 0.
    for (qsizetype i = 0; i <= encoded.size(); ++i) {
        if (i < encoded.size() && encoded.at(i) != '/')
            continue;
        if (i - start > nameByteLimit()) {
            breach.kind = PathLimitBreach::NameTooLong;
            breach.bytes = i - start;
            breach.limit = nameByteLimit();
            return breach;
        }
        start = i + 1;
    }
    return breach;
}

QString breachText(const PathLimitBreach& breach, const QString& subject) {
    switch (breach.kind) {
    case PathLimitBreach::None:
        break;
    case PathLimitBreach::HoldsNul:
        return subject + QStringLiteral("中不能包含空字符（NUL）！");
    case PathLimitBreach::PathTooLong:
        return subject + QStringLiteral("太长（%1 字节），超过了系统允许的 %2 字节！")
                             .arg(breach.bytes)
                             .arg(breach.limit);
    case PathLimitBreach::NameTooLong:
        return subject +
               QStringLiteral("中有一个文件或文件夹名太长（%1 字节），超过了系统允许的 %2 字节！")
                   .arg(breach.bytes)
                   .arg(breach.limit);
    }
    // Reached only for None, which gives the empty text.
    return QString();
}

} // namespace qv::paths
