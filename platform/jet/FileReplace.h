#pragma once

#include <QString>

namespace qv::jet {

// Puts the file `from` in place of `to` in one step: at every moment `to` names either the old
// or the new file, never nothing. Both must lie on the same file system (same folder here).
// On failure returns false and sets *error to the system's description.
bool replaceFile(const QString& from, const QString& to, QString* error);

} // namespace qv::jet
