#pragma once

#include "platform/jet/Database.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// The schema the shipped job database is made from.
inline QString jobDatabaseSchema() {
    return qEnvironmentVariable("QV_SOURCE_DIR") +
           QStringLiteral("/resources/database/QvBackupDatabase.sql");
}

// A fresh job database, as shipped, at `path`. The first one per password is made from the
// schema; later ones are copies of it (same salt, so the key is not derived again).
inline void makeJobDatabase(const QString& path, const QString& password = QStringLiteral("3846")) {
    static QTemporaryDir templates;
    static QHash<QString, QString> made;
    if (!made.contains(password)) {
        const QString model = templates.path() + QStringLiteral("/model%1.mdb").arg(made.size());
        qv::jet::Database::createFromSchemaFile(model, password, jobDatabaseSchema());
        made.insert(password, model);
    }
    if (QFile::exists(path) || !QFile::copy(made.value(password), path)) {
        // Let the engine report the refusal as it would for a real creation.
        qv::jet::Database::createFromSchemaFile(path, password, jobDatabaseSchema());
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace qv::test
