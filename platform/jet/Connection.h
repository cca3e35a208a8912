#pragma once

#include "platform/jet/Cursor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace qv::jet {

// One open connection to a job database file; closed by close() or its destructor.
//
// Opening never creates a file. Every failure throws JetError with a description for the user:
// missing file, wrong password, not a database, damaged file, busy/locked (a short busy timeout,
// never an endless wait), in use (exclusive open).
//
// Statements are Jet SQL (see translateJetSql) and one statement per call; text after the first
// statement is refused. A file with an empty password is an unencrypted database; a file without
// a password opens whatever password is given, as Jet does.
//
// Opening derives the page key from the password once per file and password (KeyCache); later
// opens of the same file use the raw key and cost about as much as an unencrypted open.
//
// Exclusive mode stands in for an exclusive open: it fails while another connection of this
// process has the file open, keeps later opens out while it lives, and holds the engine's
// exclusive lock so that other processes are kept out too.
class Connection {
public:
    enum class Mode { Shared, Exclusive };

    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file named by an OLE DB style connection text (see ConnectionText).
    static Connection open(const QString& connectionText, Mode mode = Mode::Shared);
    static Connection openFile(const QString& path, const QString& password,
                               Mode mode = Mode::Shared);

    bool isOpen() const { return db_ != nullptr; }
    void close();
    // The database file as opened (canonical form).
    const QString& file() const { return file_; }
    bool isEncrypted() const { return !rawKey_.isEmpty(); }

    // Runs a statement; returns the number of rows it changed.
    int execute(const QString& jetSql);
    // Runs a query; the cursor stands before the first row.
    Cursor query(const QString& jetSql);
    // First field of the first row; a null QVariant for NULL. *hasRow (when given) tells an
    // empty result apart from a NULL value.
    QVariant value(const QString& jetSql, bool* hasRow = nullptr);

    // Schema questions, names compared without regard to letter case.
    bool tableExists(const QString& table);
    QStringList tables();
    QStringList columns(const QString& table);

    // The allow-zero-length property of a text column: when false, the column refuses the empty
    // text (NULL stays allowed). Changing it touches no row and runs in one transaction.
    // Refusing empty texts fails while a row holds one. Setting the state it already has writes
    // nothing.
    bool allowsZeroLength(const QString& table, const QString& column);
    void setAllowZeroLength(const QString& table, const QString& column, bool allow);

    // Writes a compacted copy of the whole database into `target`, which must not exist, under
    // the same password (the copy opens with the same connection text) and with the database's
    // permission bits. A failure removes the partial copy. Needs Mode::Exclusive so that nothing
    // changes under the copy.
    void exportCopy(const QString& target);

    // Changes the password in place (both passwords non-empty); Mode::Exclusive only. The engine
    // does not always say when the change failed to reach the file: open it afresh to know.
    void rekey(const QString& newPassword);

    sqlite3* handle() const { return db_; }

private:
    void fail(int rc, const QString& context = QString()) const;
    void exec(const char* sql);
    bool isNameOf(const QString& table, const QString& column);

    sqlite3* db_ = nullptr;
    QString file_;
    QByteArray rawKey_; // "x'<key><salt>'" for an encrypted file, empty for a plain one
    Mode mode_ = Mode::Shared;
    bool registered_ = false; // counted in the process's table of open files
};

} // namespace qv::jet
