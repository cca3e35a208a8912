#include "platform/jet/Database.h"

#include "platform/jet/Connection.h"
#include "platform/jet/FileReplace.h"
#include "platform/jet/JetError.h"
#include "platform/jet/KeyCache.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

// Rewrites an open database into a new file under another password (empty: unencrypted).
void exportUnder(sqlite3* db, const QString& target, const QString& password) {
    // Connections never create files; the attached copy starts as an empty file made here.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw JetError(JetError::FileSystem,
                       QStringLiteral("无法创建文件“%1”：%2").arg(target, file.errorString()));
    file.close();
    const QString sql = QStringLiteral("ATTACH DATABASE %1 AS qv_rekey KEY %2;"
                                       "SELECT sqlcipher_export('qv_rekey');"
                                       "DETACH DATABASE qv_rekey;")
                            .arg(quoteLiteral(target), quoteLiteral(password));
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        sqlite3_exec(db, "DETACH DATABASE qv_rekey", nullptr, nullptr, nullptr);
        throw JetError(JetError::FileSystem, QStringLiteral("无法更改数据库密码：%1").arg(text));
    }
}

} // namespace

void Database::create(const QString& path, const QString& password, const QString& schemaSql) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            throw JetError(JetError::FileExists, QStringLiteral("文件“%1”已存在。").arg(path));
        throw JetError(JetError::FileSystem,
                       QStringLiteral("无法创建文件“%1”：%2").arg(path, file.errorString()));
    }
    file.close();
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
        QFile::remove(path);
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

void Database::compact(const QString& path, const QString& tempPath, const QString& password) {
    {
        Connection source = Connection::openFile(path, password, Connection::Mode::Exclusive);
        source.exportCopy(tempPath);
    }
    replaceOrThrow(tempPath, path);
}

void Database::changePassword(const QString& path, const QString& oldPassword,
                              const QString& newPassword) {
    Connection c = Connection::openFile(path, oldPassword, Connection::Mode::Exclusive);
    if (c.isEncrypted() && !newPassword.isEmpty()) {
        c.rekey(newPassword);
        return;
    }
    if (!c.isEncrypted() && newPassword.isEmpty())
        return; // nothing to change
    const QString temp = c.file() + QStringLiteral(".rekey");
    QFile::remove(temp);
    try {
        exportUnder(c.handle(), temp, newPassword);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    const QString file = c.file();
    c.close();
    try {
        replaceOrThrow(temp, file);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

} // namespace qv::jet
