#pragma once

#include <QString>

// Module functions that shape a job's target path before it is copied. Paths use the platform's
// separator (QDir::separator()).
namespace qv {

// Trims leading and trailing spaces (spaces only, as job texts are compared).
QString TrimSpaces(const QString& text);

// Asks the path-check component (CreatPath.PathCheckEx, Simplified texts, no question) to make
// sure the folder of `target` (its text up to and including the last separator) exists. When the
// component is not registered, can't be created or fails, nothing is reported: the copy engine
// creates the folder chain itself right after. A target beyond the system's limits is left to the
// engine's refusal.
void CheckTargetPath(const QString& target);

// Puts `stamp` (through ReplaceColon) into the file name of the trimmed target (the text after its
// last separator): in front of the name's last "." when that dot is not the name's first
// character, otherwise at the end of the name. Rewrites `target` in place and returns true.
// "/bak/data.mdb" -> "/bak/data2009-3-15 14_07_09.mdb", "/bak/v2.d/notes" ->
// "/bak/v2.d/notes2009-3-15 14_07_09", "/bak/.bashrc" -> "/bak/.bashrc2009-3-15 14_07_09".
bool AddTimeStamp(QString& target, const QString& stamp);

// The message for a target the copy engine refuses: why the system cannot take it (too long, a
// name too long, a NUL), otherwise "备份目标路径为非法字符串！".
QString TargetRefusalText(const QString& target);

// The text trimmed of spaces, with every ":" made "_".
QString ReplaceColon(const QString& text);

} // namespace qv
