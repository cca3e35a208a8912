/*
 * Runs four statements in order (journal off, begin, export into the attached schema, commit) and
 * stops at the first one that fails.
 */
#include "platform/jet/WholeCopy.h"

#include <sqlite3.h>

namespace qv::jet {

int copyWholeDatabase(sqlite3* db, const QByteArray& schema, QString* error) {
    const QByteArray steps[] = {
        "PRAGMA " + schema + ".journal_mode = OFF",
        "BEGIN",
        "SELECT sqlcipher_export('" + schema + "')",
        "COMMIT",
    };
    for (const QByteArray& step : steps) {
        const int rc = sqlite3_exec(db, step.constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            continue;
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        // Autocommit being off means BEGIN succeeded and a transaction is still open; rolling it
        // back is what lets the attached copy be detached.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    return SQLITE_OK;
}

} // namespace qv::jet
