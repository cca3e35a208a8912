#pragma once

#include <QString>

// Module functions that shape a job's target path before it is copied. Paths use the platform's
// separator (QDir::separator()); a drive-like ":" keeps the classic meaning of the colon rule.
namespace qv {

// Trims leading and trailing spaces (spaces only, as job texts are compared).
QString TrimSpaces(const QString& text);

// Asks the path-check component (CreatPath.PathCheckEx, Simplified texts, no question) to make
// sure the folder of `target` (its text up to and including the last separator) exists. When the
// component is not registered, can't be created or fails, nothing is reported: the copy engine
// creates the folder chain itself right after.
void CheckTargetPath(const QString& target);

// Puts `stamp` (through ReplaceColon) in front of the last "." of the trimmed target, or at its
// end when it has no "."; rewrites `target` in place and returns true.
// "/bak/data.mdb" + "2009-3-15 14:07:09" -> "/bak/data2009-3-15 14_07_09.mdb".
bool AddTimeStamp(QString& target, const QString& stamp);

// The text trimmed of spaces, with every ":" made "_".
QString ReplaceColon(const QString& text);

} // namespace qv
