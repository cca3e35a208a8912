/*
 * Turns an engine result code into a thrown JetError whose kind groups the code: busy or locked,
 * damaged, file-system, or any other statement failure. The function never returns.
 */
#include "platform/jet/EngineError.h"

#include "platform/jet/JetError.h"

#include <sqlite3.h>

namespace qv::jet {

void throwEngineError(sqlite3* db, int rc, const QString& file) {
    // Takes the connection's own message when there is a handle, otherwise the generic text for
    // the code.
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Masking drops the extended bits, so an extended busy code still lands under SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw JetError(
            JetError::Busy,
            QStringLiteral("数据库“%1”正被其他用户使用（已锁定），请稍后再试。").arg(file));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw JetError(JetError::Damaged,
                       QStringLiteral("数据库“%1”已损坏，无法读取（%2）。").arg(file, message));
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
        throw JetError(JetError::FileSystem,
                       QStringLiteral("无法写入数据库“%1”：%2").arg(file, message));
    default:
        throw JetError(JetError::Statement, message);
    }
}

} // namespace qv::jet
