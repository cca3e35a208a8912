#pragma once

#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <QString>

#include <exception>

namespace qv {

// Runs `work` on a fresh connection to the job database, closed when it returns; false with the
// failure's description in *error (which may be null) on any failure.
template <typename Work> bool withConnection(QString* error, Work work) {
    try {
        jet::Connection c = jet::Connection::open(GetConnectionString());
        work(c);
        return true;
    } catch (const jet::JetError& e) {
        if (error)
            *error = e.description();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

} // namespace qv
