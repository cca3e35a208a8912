#pragma once

#include <QString>

namespace qv::jet {

// Operations on a whole database file. Each throws JetError on failure and leaves the file at
// its path as it was: never missing, never half written.
class Database {
public:
    // Creates a new database at `path` (which must not exist) under `password` (empty: not
    // encrypted) and runs the schema in one transaction. The schema is the engine's own SQL
    // (several statements, triggers allowed). A failure removes the new file.
    static void create(const QString& path, const QString& password, const QString& schemaSql);
    static void createFromSchemaFile(const QString& path, const QString& password,
                                     const QString& schemaFile);

    // Compaction: writes a compacted copy into `tempPath` (which must not exist: a leftover
    // copy fails the compaction) and then puts it in place of `path` in one rename. The
    // database must not be open elsewhere. When the rename fails, the copy stays at tempPath
    // and the database is untouched.
    static void compact(const QString& path, const QString& tempPath, const QString& password);

    // Changes the password; needs the file opened alone. Either password may be empty (an
    // unencrypted file). Between two non-empty passwords the key is changed in place; to or
    // from an empty one the file is rewritten beside itself and renamed into place.
    static void changePassword(const QString& path, const QString& oldPassword,
                               const QString& newPassword);
};

} // namespace qv::jet
