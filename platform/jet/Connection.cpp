/*
 * Opens SQLite database files under Jet-like rules. A process-wide table emulates shared and
 * exclusive opens. An encrypted file is keyed with a raw key derived from the password and the
 * file's leading salt bytes, and the schema is read at open to prove both the key and the format.
 * Jet SQL text is translated and must hold exactly one statement; rows come back through Cursor. A
 * column's zero-length rule is kept as a pair of named triggers. Compacting copies the whole
 * database into an attached file under the same key, and changing the password keeps the salt;
 * both need an exclusive connection.
 */
#include "platform/jet/Connection.h"

#include "platform/jet/ConnectionText.h"
#include "platform/jet/EngineError.h"
#include "platform/jet/FileAccess.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/KeyCache.h"
#include "platform/jet/WholeCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <utility>

namespace qv::jet {

namespace {

// A short wait for another connection's lock, then a clear "in use" failure.
constexpr int busyTimeoutMs = 300;
// An encrypted file must be a whole number of these pages: 3072 bytes passes, while 512 or 3000
// bytes is refused before any key is derived.
constexpr int pageSize = 1024;
// sizeof counts the terminating NUL, so the comparison covers the full 16-byte plain header, NUL
// included.
const char plainHeader[] = "SQLite format 3";

// The engine's raw-key form: the derived key and the file's salt, so no derivation runs again.
QByteArray rawKeyLiteral(const QByteArray& key, const QByteArray& salt) {
    // toHex gives lower-case digits, so key bytes AB and salt byte 01 become x'ab01': the key
    // first, then the salt.
    return "x'" + key.toHex() + salt.toHex() + "'";
}

// Which files this process has open, and how: the stand-in for Jet's exclusive open.
struct Usage {
    // Number of open shared connections to the file; several may coexist.
    int shared = 0;
    // Set while one exclusive connection holds the file; it excludes every other open in this
    // process.
    bool exclusive = false;
};

struct UsageTable {
    QMutex mutex;
    QHash<QString, Usage> files;
};

// A function-local static is built on first use, and its construction is thread-safe.
UsageTable& usage() {
    static UsageTable t;
    return t;
}

void acquire(const QString& file, Connection::Mode mode) {
    UsageTable& t = usage();
    QMutexLocker lock(&t.mutex);
    // operator[] inserts an empty entry for a file that is not tracked yet.
    Usage& u = t.files[file];
    const bool exclusive = mode == Connection::Mode::Exclusive;
    // Refused when an exclusive holder exists, or when exclusive use is asked while shared holders
    // remain; shared next to shared is allowed.
    if (u.exclusive || (exclusive && u.shared > 0)) {
        if (u.shared == 0 && !u.exclusive)
            t.files.remove(file);
        throw JetError(JetError::InUse,
                       QStringLiteral("文件“%1”已在使用中，无法以独占方式打开。").arg(file));
    }
    if (exclusive)
        u.exclusive = true;
    else
        ++u.shared;
}

void release(const QString& file, Connection::Mode mode) {
    UsageTable& t = usage();
    QMutexLocker lock(&t.mutex);
    // An untracked file is ignored, so a second release does nothing.
    auto it = t.files.find(file);
    if (it == t.files.end())
        return;
    if (mode == Connection::Mode::Exclusive)
        it->exclusive = false;
    else
        --it->shared;
    // The entry is dropped once it has no holders, so the table only holds files that are open.
    if (it->shared <= 0 && !it->exclusive)
        t.files.erase(it);
}

QString quoteLiteral(const QString& text) {
    QString t = text;
    // Single quotes are doubled: O'Neil becomes 'O''Neil'.
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A name in Jet brackets, which both the Jet SQL translation and the engine leave alone.
QString quoteName(const QString& name) {
    // A ']' would end the bracket early and let the rest of the name pass as SQL.
    if (name.contains(QLatin1Char(']')))
        throw JetError(JetError::Statement, QStringLiteral("名称“%1”无效。").arg(name));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString triggerName(const QString& table, const QString& column, const char* event) {
    // Table Jobs, column Name and event "insert" give qv_nonempty_Jobs_Name_insert;
    // allowsZeroLength finds the triggers by these exact names.
    return QStringLiteral("qv_nonempty_%1_%2_%3").arg(table, column, QLatin1String(event));
}

// Prepares exactly one statement; text after it (other than blanks and ';') is refused.
sqlite3_stmt* prepareOne(sqlite3* db, const QString& sql, const QString& file) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK)
        throwEngineError(db, rc, file);
    // The engine returns OK with no statement for text that is blank or only a comment.
    if (!statement)
        throw JetError(JetError::Statement, QStringLiteral("SQL 语句无效：语句为空。"));
    // Only ';' and whitespace may follow the statement: "select 1;;" passes, but "select 1; select
    // 2" or a trailing comment is refused.
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            sqlite3_finalize(statement);
            throw JetError(JetError::Statement, QStringLiteral("在 SQL 语句结束后找到字符。"));
        }
    }
    return statement;
}

QByteArray readHeader(sqlite3* db) {
    sqlite3_file* f = nullptr;
    // Read through the engine's own file handle: opening the file a second time and closing it
    // would drop the engine's POSIX locks on it.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods)
        return QByteArray();
    QByteArray header(KeyCache::saltLength, '\0');
    // The first saltLength bytes at offset 0 are read; any failure returns an empty array, which
    // callers treat as an unreadable or damaged header.
    const int rc = f->pMethods->xRead(f, header.data(), KeyCache::saltLength, 0);
    if (rc != SQLITE_OK)
        return QByteArray();
    return header;
}

} // namespace

Connection::~Connection() {
    close();
}

// exchange leaves the source with no handle and no usage registration, so its destructor neither
// closes the file nor releases the entry.
Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)),
      rawKey_(std::move(other.rawKey_)), mode_(other.mode_),
      registered_(std::exchange(other.registered_, false)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // This connection's own handle and usage entry are released before the source's are taken
        // over.
        close();
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
        rawKey_ = std::move(other.rawKey_);
        mode_ = other.mode_;
        registered_ = std::exchange(other.registered_, false);
    }
    return *this;
}

void Connection::close() {
    // The _v2 close releases the handle once statements that are still open are finalized.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    // registered_ makes the release happen at most once, so close may be called repeatedly.
    if (registered_)
        release(file_, mode_);
    registered_ = false;
    // The key bytes are overwritten before the buffer is dropped.
    rawKey_.fill('\0');
    rawKey_.clear();
}

Connection Connection::open(const QString& connectionText, Mode mode) {
    const ConnectionText parts = ConnectionText::parse(connectionText);
    return openFile(parts.dataSource, parts.password, mode);
}

Connection Connection::openFile(const QString& path, const QString& password, Mode mode) {
    const QFileInfo info(path);
    // The checks run before any lock or handle exists, each with its own error kind; an empty file
    // is refused as not a database.
    if (path.trimmed().isEmpty())
        throw JetError(JetError::BadConnectionText, QStringLiteral("没有指定数据库文件。"));
    if (!info.exists())
        throw JetError(JetError::MissingFile, QStringLiteral("找不到数据库文件“%1”。").arg(path));
    if (!info.isFile())
        throw JetError(JetError::NotADatabase,
                       QStringLiteral("“%1”不是有效的数据库文件。").arg(path));
    const qint64 size = info.size();
    if (size == 0)
        throw JetError(JetError::NotADatabase,
                       QStringLiteral("“%1”不是有效的数据库文件（文件为空）。").arg(path));

    Connection c;
    // The canonical path is the usage key, so relative paths and links to one file share an entry.
    // Because registered_ is set right after acquire, any later throw unwinds through the
    // destructor, which closes the handle and releases the entry.
    c.file_ = info.canonicalFilePath();
    acquire(c.file_, mode);
    c.mode_ = mode;
    c.registered_ = true;
    const int flags =
        SQLITE_OPEN_READWRITE; // never SQLITE_OPEN_CREATE: a missing file stays missing
    const int rc = sqlite3_open_v2(QFile::encodeName(c.file_).constData(), &c.db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle can be null when the engine could not allocate one; the message then comes
        // from the code alone.
        const QString message = c.db_ ? QString::fromUtf8(sqlite3_errmsg(c.db_))
                                      : QString::fromUtf8(sqlite3_errstr(rc));
        c.close();
        throw JetError(JetError::FileSystem,
                       QStringLiteral("无法打开数据库文件“%1”：%2").arg(path, message));
    }
    sqlite3_busy_timeout(c.db_, busyTimeoutMs);

    const QByteArray header = readHeader(c.db_);
    // A file without the plain header is taken as encrypted and needs a password.
    const bool plain = header.startsWith(QByteArray(plainHeader, sizeof plainHeader));
    if (!plain) {
        if (password.isEmpty())
            throw JetError(JetError::WrongPassword,
                           QStringLiteral("密码无效：数据库“%1”受密码保护。").arg(path));
        if (size < pageSize || size % pageSize != 0 || header.size() != KeyCache::saltLength)
            throw JetError(JetError::NotADatabase,
                           QStringLiteral("“%1”不是有效的数据库文件，或文件已损坏。").arg(path));
        const QByteArray key = KeyCache::rawKey(password, header);
        c.rawKey_ = rawKeyLiteral(key, header);
        // The raw-key literal goes inside double quotes, so no password text reaches the SQL.
        const QByteArray pragma = "PRAGMA key = \"" + c.rawKey_ + "\";";
        const int keyRc = sqlite3_exec(c.db_, pragma.constData(), nullptr, nullptr, nullptr);
        if (keyRc != SQLITE_OK)
            throwEngineError(c.db_, keyRc, path);
    }

    // Reading the schema proves the key (and that the file is a database) at open time.
    sqlite3_stmt* probe = nullptr;
    // The first read that needs the key: with a wrong key the engine reports NOTADB here.
    int probeRc =
        sqlite3_prepare_v2(c.db_, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (probeRc == SQLITE_OK) {
        probeRc = sqlite3_step(probe);
        if (probeRc == SQLITE_ROW)
            probeRc = SQLITE_OK;
    }
    sqlite3_finalize(probe);
    if (probeRc != SQLITE_OK) {
        // The low byte of an extended result code is its primary code.
        const int primary = probeRc & 0xff;
        // For an encrypted file NOTADB means a wrong password or a foreign file; for a plain file
        // it means the file is not a database.
        if (primary == SQLITE_NOTADB && !plain) {
            throw JetError(JetError::WrongPassword,
                           QStringLiteral("密码无效，或“%1”不是本程序的数据库文件。").arg(path));
        }
        if (primary == SQLITE_NOTADB)
            throw JetError(JetError::NotADatabase,
                           QStringLiteral("“%1”不是有效的数据库文件。").arg(path));
        throwEngineError(c.db_, probeRc, path);
    }

    if (mode == Mode::Exclusive) {
        // Hold the engine's exclusive lock for the connection's life: other processes stay out.
        c.exec("PRAGMA locking_mode = EXCLUSIVE");
        const int lockRc =
            sqlite3_exec(c.db_, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
        if (lockRc != SQLITE_OK) {
            // Another process holding the file gives the same InUse failure as a refusal inside
            // this process.
            if ((lockRc & 0xff) == SQLITE_BUSY || (lockRc & 0xff) == SQLITE_LOCKED)
                throw JetError(
                    JetError::InUse,
                    QStringLiteral("文件“%1”已在使用中，无法以独占方式打开。").arg(path));
            throwEngineError(c.db_, lockRc, path);
        }
    }
    return c;
}

void Connection::fail(int rc, const QString&) const {
    throwEngineError(db_, rc, file_);
}

void Connection::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

int Connection::execute(const QString& jetSql) {
    // One step of the cursor runs the statement; the count is the engine's number of changed rows.
    Cursor cursor(db_, prepareOne(db_, translateJetSql(jetSql), file_), file_);
    cursor.next();
    return sqlite3_changes(db_);
}

Cursor Connection::query(const QString& jetSql) {
    return Cursor(db_, prepareOne(db_, translateJetSql(jetSql), file_), file_);
}

QVariant Connection::value(const QString& jetSql, bool* hasRow) {
    Cursor cursor = query(jetSql);
    const bool row = cursor.next();
    if (hasRow)
        *hasRow = row;
    // No row and a row whose first value is null both give a null QVariant; hasRow tells them
    // apart.
    return row && cursor.fieldCount() > 0 ? cursor.value(0) : QVariant();
}

bool Connection::tableExists(const QString& table) {
    // Names are compared without regard to case, as Jet compares them.
    Cursor c = query(QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                    "lower(name)=lower(%1)")
                         .arg(quoteLiteral(table)));
    return c.next() && c.value(0).toLongLong() > 0;
}

QStringList Connection::tables() {
    QStringList names;
    // The escape makes '_' literal, so only names beginning "sqlite_", the engine's own tables,
    // are left out.
    Cursor c = query(QStringLiteral("select name from sqlite_master where type='table' and name "
                                    "not like 'sqlite\\_%' escape '\\' order by name"));
    while (c.next())
        names << c.text(0);
    return names;
}

QStringList Connection::columns(const QString& table) {
    QStringList names;
    Cursor c(db_,
             prepareOne(db_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)), file_),
             file_);
    while (c.next())
        names << c.text(1);
    return names;
}

bool Connection::isNameOf(const QString& table, const QString& column) {
    if (!tableExists(table))
        return false;
    const QStringList names = columns(table);
    for (const QString& name : names) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Connection::allowsZeroLength(const QString& table, const QString& column) {
    if (!isNameOf(table, column))
        throw JetError(JetError::Statement,
                       QStringLiteral("找不到字段“%1.%2”。").arg(table, column));
    Cursor c = query(QStringLiteral("select count(*) from sqlite_master where type='trigger' and "
                                    "name in (%1, %2)")
                         .arg(quoteLiteral(triggerName(table, column, "insert")),
                              quoteLiteral(triggerName(table, column, "update"))));
    // Zero-length strings count as allowed only when neither trigger exists; one of the two is
    // enough to refuse them.
    return !(c.next() && c.value(0).toLongLong() > 0);
}

void Connection::setAllowZeroLength(const QString& table, const QString& column, bool allow) {
    if (!isNameOf(table, column))
        throw JetError(JetError::Statement,
                       QStringLiteral("找不到字段“%1.%2”。").arg(table, column));
    const QString insertTrigger = quoteName(triggerName(table, column, "insert"));
    const QString updateTrigger = quoteName(triggerName(table, column, "update"));
    const QString col = quoteName(column);
    const QString tab = quoteName(table);
    const QString refusal =
        quoteLiteral(QStringLiteral("字段“%1.%2”不能是零长度字符串。").arg(table, column));
    // Nothing to change writes nothing: a file that may only be read passes a repeated change.
    if (allowsZeroLength(table, column) == allow)
        return;

    // IMMEDIATE takes the write lock at once, so the check for empty values and the new triggers
    // see no other writer in between.
    exec("BEGIN IMMEDIATE");
    try {
        // Both triggers are dropped in either direction; allowing zero length ends here with none.
        execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(insertTrigger));
        execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(updateTrigger));
        if (!allow) {
            bool hasRow = false;
            const QVariant empties = value(
                QStringLiteral("select count(*) from %1 where %2 = ''").arg(tab, col), &hasRow);
            // Triggers would not touch rows already stored, so existing empty values refuse the
            // change, and the rollback restores the dropped triggers.
            if (empties.toLongLong() > 0)
                throw JetError(JetError::Statement,
                               QStringLiteral("字段“%1.%2”中已有零长度字符串，无法更改其属性。")
                                   .arg(table, column));
            // Raw engine SQL: the trigger bodies hold several statements.
            const QString sql =
                QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %3 WHEN NEW.%4 = '' BEGIN "
                               "SELECT RAISE(ABORT, %5); END;"
                               "CREATE TRIGGER %2 BEFORE UPDATE OF %4 ON %3 WHEN NEW.%4 = '' BEGIN "
                               "SELECT RAISE(ABORT, %5); END;")
                    .arg(insertTrigger, updateTrigger, tab, col, refusal);
            // Run with exec because prepareOne would refuse two statements.
            exec(sql.toUtf8().constData());
        }
        exec("COMMIT");
    } catch (...) {
        // The rollback's own result is ignored; the original exception goes on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Connection::exportCopy(const QString& target) {
    // Copying needs exclusive mode, so no writer in this process changes the database during the
    // copy.
    if (mode_ != Mode::Exclusive)
        throw JetError(JetError::InUse, QStringLiteral("压缩数据库需要以独占方式打开。"));
    QString createError;
    bool exists = false;
    // Readable by nobody the database does not let read it, from the first byte on.
    if (!createFileLike(target, file_, &createError, &exists)) {
        if (exists)
            throw JetError(JetError::FileExists, QStringLiteral("文件“%1”已存在。").arg(target));
        throw JetError(JetError::FileSystem,
                       QStringLiteral("无法创建文件“%1”：%2").arg(target, createError));
    }
    // The copy keeps the salt and the key: the same password opens it, and the key cache stays
    // valid once the copy replaces the original.
    const QString key = rawKey_.isEmpty()
                            ? QStringLiteral("''")
                            : QLatin1Char('"') + QString::fromLatin1(rawKey_) + QLatin1Char('"');
    // A plain database attaches its copy with the empty key '' and stays plain; an encrypted one
    // reuses its raw-key literal.
    const QString attach = QStringLiteral("ATTACH DATABASE %1 AS qv_copy KEY %2")
                               .arg(quoteLiteral(QFileInfo(target).absoluteFilePath()), key);
    int rc = sqlite3_exec(db_, attach.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        QString error;
        rc = copyWholeDatabase(db_, QByteArrayLiteral("qv_copy"), &error);
        const int detachRc =
            sqlite3_exec(db_, "DETACH DATABASE qv_copy", nullptr, nullptr, nullptr);
        // A failed detach counts only when the copy itself succeeded.
        if (rc == SQLITE_OK)
            rc = detachRc;
        if (rc == SQLITE_OK)
            return;
        // A partly written copy is removed before the error is thrown.
        QFile::remove(target);
        throw JetError(
            JetError::FileSystem,
            QStringLiteral("无法压缩数据库“%1”：%2")
                .arg(file_, error.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db_)) : error));
    }
    // The attach failed, so no copy was made; the created file is removed.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db_));
    QFile::remove(target);
    throw JetError(JetError::FileSystem, QStringLiteral("无法创建文件“%1”：%2").arg(target, error));
}

void Connection::rekey(const QString& newPassword) {
    if (mode_ != Mode::Exclusive)
        throw JetError(JetError::InUse, QStringLiteral("更改数据库密码需要以独占方式打开数据库。"));
    // Only a change between two non-empty passwords is done here; adding or removing encryption is
    // not.
    if (rawKey_.isEmpty() || newPassword.isEmpty())
        throw JetError(JetError::Statement,
                       QStringLiteral("只能在两个密码都不为空时直接更改数据库密码。"));
    // The salt stays. The raw key is derived (and cached) here, so the engine does not derive
    // it a second time and the next open finds it.
    const QByteArray salt = readHeader(db_);
    // The salt is read through the engine's handle; a short read means the header cannot be
    // trusted.
    if (salt.size() != KeyCache::saltLength)
        throw JetError(JetError::Damaged,
                       QStringLiteral("数据库“%1”已损坏，无法读取。").arg(file_));
    QByteArray newKey = rawKeyLiteral(KeyCache::rawKey(newPassword, salt), salt);
    const int rc = sqlite3_rekey(db_, newKey.constData(), int(newKey.size()));
    if (rc != SQLITE_OK) {
        // On failure the new key is wiped, and fail throws, so rawKey_ keeps the old key.
        newKey.fill('\0');
        fail(rc);
    }
    // The engine may report success for a change that never reached the file (a journal it
    // could not create): callers check by opening the file afresh.
    rawKey_ = newKey;
}

} // namespace qv::jet
