#pragma once

#include <QString>
#include <QStringList>

// The path check's operations. A folder path is pieces between '/' separators: an absolute
// path's empty first piece is the root (which always exists), a relative path's first piece must
// be an existing folder, and the rest are folder names. Messages go through ShowMessage in the
// script of the library's caller.
namespace qv::pathcheck {

// The nine characters no folder name may hold under the Windows path rules, in the order the
// message lists them.
extern QStringList ForbiddenChars;
void FillForbiddenChars();

// True when the path passed the checks and the folder exists afterwards; creates every missing
// level in order (a level that cannot be made does not stop the later attempts).
bool CreateFolderChain(const QString& path);
// True when the first piece stands for an existing place: the root (empty), or a folder.
bool CheckDrive(const QString& drive, bool show);
// True when the folder names (joined) may be created under the path rules in force: under the
// Windows rules they hold none of the forbidden characters; under the Linux rules any name goes.
// An empty text fails silently.
bool CheckNameCharacters(const QString& text);
// True when the system accepts the path's length, its names' lengths and its characters;
// otherwise shows why (no folder is made).
bool CheckPathLimits(const QString& path);
// True when the folder exists; a query that fails (no right to look) answers true.
bool FolderPresent(const QString& path);
// True only when the folder is known to exist.
bool FolderExists(const QString& path);

} // namespace qv::pathcheck
