#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace qv::jet {

// Copies every table, index, trigger and row of the connection's main database into the
// attached database `schema`: a fresh file that takes the database's place only once it is
// complete. It is written in one transaction without a rollback journal. A copy cut short is
// never used (it is removed, or discarded at the next start after a crash), so a journal would
// only add flushes to disk, several per table; the commit flushes the finished copy once.
// Returns the engine's result code; on failure *error holds the engine's message and the
// transaction is rolled back, so that the copy can be detached.
int copyWholeDatabase(sqlite3* db, const QByteArray& schema, QString* error);

} // namespace qv::jet
