#pragma once

#include <QString>

struct sqlite3;

namespace qv::jet {

// Turns an engine result code (and the connection's message) into a JetError and throws it.
[[noreturn]] void throwEngineError(sqlite3* db, int rc, const QString& file);

} // namespace qv::jet
