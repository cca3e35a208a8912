#pragma once

#include <QString>

namespace qv::jet {

// Operations on a whole database file. Each throws JetError on failure and leaves the file at
// its path as it was: never missing, never half written.
//
// A file written in place of the database (a compacted copy, a copy under another key) is made
// with the database's permission bits from its first byte, takes its owner and group, and must
// open under the intended password before it replaces the database.
class Database {
public:
    // Creates a new database at `path` (which must not exist) under `password` (empty: not
    // encrypted) and runs the schema in one transaction. The schema is the engine's own SQL
    // (several statements, triggers allowed). A failure removes the new file. Only the owner may
    // read and write the new file.
    static void create(const QString& path, const QString& password, const QString& schemaSql);
    static void createFromSchemaFile(const QString& path, const QString& password,
                                     const QString& schemaFile);

    // What to do with files that an interrupted compaction or password change left.
    enum class Leftovers {
        Refuse,  // a file at tempPath fails the compaction
        Discard, // once the database has opened alone under its password, a copy at tempPath
                 // and a "<path>.rekey" copy (and their journals) are removed: the database
                 // itself is whole, since a copy only ever replaces it in one rename
    };

    // Compaction: writes a compacted copy into `tempPath` and then puts it in place of `path`
    // in one rename. The database must not be open elsewhere. When the rename fails, the copy
    // stays at tempPath and the database is untouched. With Leftovers::Discard, a database that
    // does not open while a copy is at tempPath fails with the copy's name, both files kept.
    static void compact(const QString& path, const QString& tempPath, const QString& password,
                        Leftovers leftovers = Leftovers::Refuse);

    // Changes the password; needs the file opened alone. Either password may be empty (an
    // unencrypted file). Between two non-empty passwords the key is changed in place; to or
    // from an empty one the file is rewritten beside itself ("<path>.rekey") and renamed into
    // place. Afterwards the file is opened afresh under the new password; when that fails, so
    // does the change (the old password still opens the file).
    static void changePassword(const QString& path, const QString& oldPassword,
                               const QString& newPassword);

    // Why a text cannot serve as a new password (empty when it can): the engine would read the
    // form x'<hex>' as a raw key, and a connection text cannot carry ";".
    static QString unusablePasswordReason(const QString& password);

    // The name of the copy that a change to or from an empty password writes.
    static QString rekeyFileOf(const QString& path);
};

} // namespace qv::jet
