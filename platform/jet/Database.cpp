#include "platform/jet/Database.h"

#include "platform/jet/Connection.h"
#include "platform/jet/EngineError.h"
#include "platform/jet/FileAccess.h"
#include "platform/jet/FileReplace.h"
#include "platform/jet/JetError.h"
#include "platform/jet/KeyCache.h"
#include "platform/jet/WholeCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>

namespace qv::jet {

namespace {

QString quoteLiteral(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void replaceOrThrow(const QString& from, const QString& to) {
    QString error;
    if (!replaceFile(from, to, &error))
        throw JetError(JetError::FileSystem,
                       QStringLiteral("无法用“%1”替换“%2”：%3").arg(from, to, error));
}

// A copy the layer wrote, and the journal the engine may have left beside it.
void removeWithJournal(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

// Puts a copy in place of the database that `holder` holds alone. A journal beside the database
// belongs to the file being replaced: opening it alone has already rolled back whatever it held,
// and beside the new file it would be taken for the new file's.
void replaceHeld(const Connection& holder, const QString& copy, const QString& path) {
    takeOwnershipOf(holder.file(), copy);
    QFile::remove(holder.file() + QStringLiteral("-journal"));
    replaceOrThrow(copy, path);
}

void createOrThrow(const QString& path, const QString& model) {
    QString error;
    bool exists = false;
    if (createFileLike(path, model, &error, &exists))
        return;
    if (exists)
        throw JetError(JetError::FileExists, QStringLiteral("文件“%1”已存在。").arg(path));
    throw JetError(JetError::FileSystem, QStringLiteral("无法创建文件“%1”：%2").arg(path, error));
}

int collectFirstColumn(void* out, int columns, char** values, char**) {
    auto* lines = static_cast<QStringList*>(out);
    if (columns > 0)
        *lines << QString::fromUtf8(values[0] ? values[0] : "");
    return 0;
}

// Opens the file afresh under the password and reads every page: what lies on disk is what the
// password opens, not what a connection's memory believes.
void verifyOpens(const QString& path, const QString& password) {
    Connection c = Connection::openFile(path, password);
    QStringList result;
    const int rc =
        sqlite3_exec(c.handle(), "PRAGMA quick_check", &collectFirstColumn, &result, nullptr);
    if (rc != SQLITE_OK)
        throwEngineError(c.handle(), rc, path);
    if (result != QStringList{QStringLiteral("ok")})
        throw JetError(JetError::Damaged, QStringLiteral("数据库“%1”已损坏，无法读取（%2）。")
                                              .arg(path, result.join(QLatin1Char(' '))));
}

// The engine's own reason why a key change did not reach the file: it reports none, so the
// same kind of write is tried again under the old password and rolled back.
QString whyKeyNotChanged(const QString& file, const QString& oldPassword,
                         const JetError& verifyFailure) {
    try {
        Connection c = Connection::openFile(file, oldPassword, Connection::Mode::Exclusive);
        sqlite3* h = c.handle();
        QStringList version;
        int rc = sqlite3_exec(h, "PRAGMA user_version", &collectFirstColumn, &version, nullptr);
        if (rc == SQLITE_OK && version.size() == 1 &&
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            const QByteArray write = "PRAGMA user_version = " + version.first().toLatin1();
            rc = sqlite3_exec(h, write.constData(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                try {
                    throwEngineError(h, rc, file);
                } catch (const JetError& e) {
                    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                    // The engine names the file it could not open only as "database file".
                    if ((rc & 0xff) == SQLITE_CANTOPEN)
                        return QStringLiteral("%1（无法在数据库所在的文件夹中创建日志文件“%2”）")
                            .arg(e.description(), file + QStringLiteral("-journal"));
                    return e.description();
                }
            }
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } catch (const JetError&) {
        // Not even the old password opens it now: the check's own failure says most.
    }
    return QStringLiteral("数据库“%1”无法用新密码打开（%2）。")
        .arg(file, verifyFailure.description());
}

// Rewrites an open database into the new file `target` under another password (empty:
// unencrypted); the file gets the permission bits of `model`.
void exportUnder(sqlite3* db, const QString& target, const QString& password,
                 const QString& model) {
    createOrThrow(target, model);
    QByteArray key = "''";
    if (!password.isEmpty()) {
        // A fresh salt with the key derived here: the check that follows finds it cached.
        QByteArray salt(KeyCache::saltLength, '\0');
        QRandomGenerator::system()->generate(salt.begin(), salt.end());
        key = "\"x'" + KeyCache::rawKey(password, salt).toHex() + salt.toHex() + "'\"";
    }
    QByteArray attach =
        "ATTACH DATABASE " + quoteLiteral(target).toUtf8() + " AS qv_rekey KEY " + key;
    key.fill('\0');
    int rc = sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    attach.fill('\0');
    QString text;
    if (rc != SQLITE_OK) {
        text = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        rc = copyWholeDatabase(db, QByteArrayLiteral("qv_rekey"), &text);
        const int detachRc =
            sqlite3_exec(db, "DETACH DATABASE qv_rekey", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && detachRc != SQLITE_OK) {
            rc = detachRc;
            text = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    if (rc != SQLITE_OK)
        throw JetError(JetError::FileSystem,
                       text.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : text);
}

} // namespace

void Database::create(const QString& path, const QString& password, const QString& schemaSql) {
    createOrThrow(path, QString());
    const QString canonical = QFileInfo(path).canonicalFilePath();

    sqlite3* db = nullptr;
    QString error;
    int rc = sqlite3_open_v2(QFile::encodeName(canonical).constData(), &db, SQLITE_OPEN_READWRITE,
                             nullptr);
    if (rc == SQLITE_OK && !password.isEmpty()) {
        // A fresh salt, with the key derived here so that the first open is already cached.
        QByteArray salt(KeyCache::saltLength, '\0');
        QRandomGenerator::system()->generate(salt.begin(), salt.end());
        const QByteArray key = KeyCache::rawKey(password, salt);
        const QByteArray pragma = "PRAGMA key = \"x'" + key.toHex() + salt.toHex() + "'\";";
        rc = sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        const QByteArray script = "BEGIN;\n" + schemaSql.toUtf8() + "\nCOMMIT;";
        char* message = nullptr;
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
    } else {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        removeWithJournal(path);
        throw JetError(JetError::Statement,
                       QStringLiteral("无法创建数据库“%1”：%2").arg(path, error));
    }
}

void Database::createFromSchemaFile(const QString& path, const QString& password,
                                    const QString& schemaFile) {
    QFile file(schemaFile);
    if (!file.open(QIODevice::ReadOnly))
        throw JetError(
            JetError::FileSystem,
            QStringLiteral("无法读取数据库结构文件“%1”：%2").arg(schemaFile, file.errorString()));
    create(path, password, QString::fromUtf8(file.readAll()));
}

void Database::compact(const QString& path, const QString& tempPath, const QString& password,
                       Leftovers leftovers) {
    Connection source;
    try {
        source = Connection::openFile(path, password, Connection::Mode::Exclusive);
    } catch (const JetError&) {
        // The copy may be all that is left to look at: keep it and name it.
        if (leftovers == Leftovers::Discard && QFileInfo::exists(tempPath))
            throw JetError(JetError::FileExists, QStringLiteral("文件“%1”已存在。").arg(tempPath));
        throw;
    }
    if (leftovers == Leftovers::Discard) {
        removeWithJournal(tempPath);
        removeWithJournal(rekeyFileOf(source.file()));
    }
    source.exportCopy(tempPath);
    try {
        verifyOpens(tempPath, password);
    } catch (const JetError& e) {
        removeWithJournal(tempPath);
        throw JetError(e.kind(),
                       QStringLiteral("无法压缩数据库“%1”：压缩后的副本无法用同一密码打开（%2）")
                           .arg(path, e.description()));
    }
    replaceHeld(source, tempPath, path);
}

void Database::changePassword(const QString& path, const QString& oldPassword,
                              const QString& newPassword) {
    const QString refusal = unusablePasswordReason(newPassword);
    if (!refusal.isEmpty())
        throw JetError(JetError::Statement, refusal);
    Connection c = Connection::openFile(path, oldPassword, Connection::Mode::Exclusive);
    const QString file = c.file();
    if (c.isEncrypted() && !newPassword.isEmpty()) {
        c.rekey(newPassword);
        c.close();
        try {
            verifyOpens(file, newPassword);
        } catch (const JetError& e) {
            throw JetError(JetError::FileSystem, QStringLiteral("无法更改数据库密码：%1")
                                                     .arg(whyKeyNotChanged(file, oldPassword, e)));
        }
        return;
    }
    if (!c.isEncrypted() && newPassword.isEmpty())
        return; // nothing to change
    const QString temp = rekeyFileOf(file);
    removeWithJournal(temp);
    try {
        exportUnder(c.handle(), temp, newPassword, file);
        verifyOpens(temp, newPassword);
        replaceHeld(c, temp, file);
    } catch (const JetError& e) {
        removeWithJournal(temp);
        throw JetError(e.kind(), QStringLiteral("无法更改数据库密码：%1").arg(e.description()));
    } catch (...) {
        removeWithJournal(temp);
        throw;
    }
    c.close();
    try {
        verifyOpens(file, newPassword);
    } catch (const JetError& e) {
        throw JetError(e.kind(), QStringLiteral("无法更改数据库密码：%1").arg(e.description()));
    }
}

QString Database::unusablePasswordReason(const QString& password) {
    if (password.contains(QLatin1Char(';')))
        return QStringLiteral("新密码不能包含分号（;），无法进行密码修改！");
    static const QRegularExpression rawKey(QStringLiteral("^[xX]'[0-9A-Fa-f]*'$"));
    if (rawKey.match(password).hasMatch())
        return QStringLiteral("新密码不能是 x'…' 形式的十六进制密钥，无法进行密码修改！");
    return QString();
}

QString Database::rekeyFileOf(const QString& path) {
    return path + QStringLiteral(".rekey");
}

} // namespace qv::jet
