#pragma once

#include "platform/jet/Database.h"

#include <QString>

namespace qv::test {

// The schema the shipped job database is made from.
inline QString jobDatabaseSchema() {
    return qEnvironmentVariable("QV_SOURCE_DIR") +
           QStringLiteral("/resources/database/QvBackupDatabase.sql");
}

// A fresh job database, as shipped, at `path`.
inline void makeJobDatabase(const QString& path, const QString& password = QStringLiteral("3846")) {
    qv::jet::Database::createFromSchemaFile(path, password, jobDatabaseSchema());
}

} // namespace qv::test
