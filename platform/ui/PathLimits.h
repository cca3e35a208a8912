#pragma once

#include <QString>
#include <QtGlobal>

// The system's limits on a path, checked before anything is created: the kernel refuses a path
// whose encoded form (as handed to the system) reaches its path limit, or with a piece longer than
// its name limit, and no name may hold a NUL. The check is one pass over the text.
namespace qv::paths {

// The longest path the system accepts, in encoded bytes (PATH_MAX less its closing NUL).
qsizetype pathByteLimit();
// The longest name (one piece between separators) the system accepts, in encoded bytes.
qsizetype nameByteLimit();

struct PathLimitBreach {
    enum Kind { None, HoldsNul, PathTooLong, NameTooLong };
    Kind kind = None;
    qsizetype bytes = 0; // the encoded length of the path or of the name that is too long
    qsizetype limit = 0; // the limit it breaks

    explicit operator bool() const { return kind != None; }
};

// What keeps `path` (as given: not trimmed) from being handed to the system; kind None when
// nothing does.
PathLimitBreach checkPathLimits(const QString& path);

// The breach as a Simplified-Chinese sentence about `subject` (such as "路径"); empty for None.
QString breachText(const PathLimitBreach& breach, const QString& subject);

} // namespace qv::paths
