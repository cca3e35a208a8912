#include "upgrade/UpgradeConnection.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"
#include "script/ScriptUnit.h"

#include <exception>
#include <memory>

namespace qv::korrinth {

namespace {

// The component connection and the result set of its last query. The result set is read to
// its first row and then finished at once: an open statement would keep a read lock on the
// file and block the schema change, which writes through a connection of its own.
std::unique_ptr<qv::jet::Connection> g_connection;
std::unique_ptr<qv::jet::Cursor> g_recordset;

QString describe(const std::exception& e) {
    if (const auto* jet = dynamic_cast<const qv::jet::JetError*>(&e))
        return jet->description();
    return QString::fromLocal8Bit(e.what());
}

void showError(const QString& description) {
    QString text = description;
    // The engine's description may name the database: its path stays as it is spelled.
    const QString file = g_connection ? g_connection->file() : QString();
    qv::script::ShowMessageKeeping(text, qv::script::PathSpellings(file), qv::script::kStyleError);
}

void closeRecordset() {
    if (g_recordset)
        g_recordset.reset();
}

void closeConnection() {
    if (g_connection && g_connection->isOpen())
        g_connection->close();
}

qv::jet::Connection& connection() {
    if (!g_connection || !g_connection->isOpen())
        throw qv::jet::JetError(qv::jet::JetError::Statement, QStringLiteral("连接未打开。"));
    return *g_connection;
}

const QString kLayout21 = QStringLiteral("2.1");

} // namespace

bool OpenUpgradeConnection(const QString& cnStr) {
    try {
        closeRecordset();
        closeConnection();
        g_recordset = std::make_unique<qv::jet::Cursor>();
        g_connection = std::make_unique<qv::jet::Connection>(qv::jet::Connection::open(cnStr));
        return true;
    } catch (...) {
        CloseUpgradeConnection();
        return false;
    }
}

bool OpenProviderConnection(const QString& providerText) {
    // Opening fails for a wrong password or a missing file; that is the answer, not an error.
    return OpenUpgradeConnection(providerText);
}

void CloseUpgradeConnection() {
    try {
        closeRecordset();
        closeConnection();
    } catch (...) {
    }
    g_recordset.reset();
    g_connection.reset();
}

bool IsUpgradeConnectionOpen() {
    return g_connection && g_connection->isOpen();
}

QString ReadDatabaseVersion() {
    QString stored;
    try {
        closeRecordset();
        g_recordset = std::make_unique<qv::jet::Cursor>(
            connection().query(QStringLiteral("select bb from backup_rjbb")));
    } catch (...) {
        // No version table: a layout from before the table existed.
        g_recordset.reset();
        CreateVersionTable();
        return kLayout21;
    }
    try {
        if (g_recordset->next() && !g_recordset->isNull(0))
            stored = g_recordset->text(0);
    } catch (...) {
        stored.clear();
    }
    g_recordset = std::make_unique<qv::jet::Cursor>();
    stored = stored.trimmed();
    return stored.isEmpty() ? kLayout21 : stored;
}

bool CreateVersionTable() {
    try {
        qv::jet::Connection& c = connection();
        c.execute(
            QStringLiteral("create table backup_rjbb([ID] autoincrement(1,1) ,[bb] varchar(50))"));
        c.execute(QStringLiteral("insert into backup_rjbb([bb]) values('2.1')"));
        return true;
    } catch (const std::exception& e) {
        showError(describe(e));
        return false;
    }
}

bool WriteDatabaseVersion(const QString& version) {
    QString cleaned = version;
    cleaned.remove(QLatin1Char('V'));
    cleaned.remove(QLatin1Char('v'));
    // The text goes into a literal: a quote in it must not end the literal.
    cleaned.replace(QLatin1Char('\''), QStringLiteral("''"));
    try {
        qv::jet::Connection& c = connection();
        c.execute(QStringLiteral("delete from backup_rjbb"));
        c.execute(QStringLiteral("insert into backup_rjbb([bb]) values('") + cleaned +
                  QStringLiteral("')"));
        return true;
    } catch (const std::exception& e) {
        showError(describe(e));
        return false;
    }
}

bool SetConnectionOpen(const QString& cnStr, bool open, bool release) {
    try {
        if (open) {
            OpenUpgradeConnection(cnStr);
            return true;
        }
        closeRecordset();
        closeConnection();
        if (release) {
            g_recordset.reset();
            g_connection.reset();
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace qv::korrinth
