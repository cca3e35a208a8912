/*
 * Replaces one file by another with MoveFileEx, which may overwrite the target and returns only
 * once the move has been written through to disk.
 */
#include "platform/jet/FileReplace.h"

#include <windows.h>

namespace qv::jet {

bool replaceFile(const QString& from, const QString& to, QString* error) {
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                    reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The failure carries only the numeric system error code, not a described message.
    if (error)
        *error = QStringLiteral("MoveFileEx failed (error %1)").arg(GetLastError());
    return false;
}

} // namespace qv::jet
