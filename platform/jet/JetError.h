#pragma once

#include <QString>

#include <stdexcept>

namespace qv::jet {

// Every failure of the database layer. description() is a complete sentence meant for the user
// (the engine's own message where the engine produced one); kind() lets callers tell the cases
// apart without parsing text.
class JetError : public std::runtime_error {
public:
    enum Kind {
        BadConnectionText, // the connection text names no database file or another provider
        MissingFile,       // the database file does not exist (nothing is created)
        WrongPassword,     // the file is encrypted under another password (or is no database)
        NotADatabase,      // the file cannot be a database (empty, wrong length, unknown format)
        Damaged,           // the file is a database whose pages cannot be read back
        Busy,              // another connection holds a lock that did not clear in time
        InUse,             // an exclusive open met another connection, or the reverse
        FileExists,        // a file that an operation must create is already there
        FileSystem,        // the file system refused (permissions, rename, read-only)
        Statement,         // the engine refused a statement (syntax, constraint, missing table)
    };

    JetError(Kind kind, const QString& description);

    Kind kind() const { return kind_; }
    const QString& description() const { return description_; }

private:
    Kind kind_;
    QString description_;
};

} // namespace qv::jet
