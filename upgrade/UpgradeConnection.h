#pragma once

#include <QString>

// The component connection shared by the upgrade run and the password operations: one
// connection and the result set of its last query, replaced on each open.
namespace qv::korrinth {

// Replaces the connection and result set with new ones and opens the connection with the text.
// On failure both are closed and released, without a message.
bool OpenUpgradeConnection(const QString& cnStr);

// Opens a new component connection with a provider text; false when it does not open.
bool OpenProviderConnection(const QString& providerText);

// Closes the result set and the connection where open and releases both.
void CloseUpgradeConnection();

// Whether the component connection is open (for tests and the password operations).
bool IsUpgradeConnectionOpen();

// The stored layout version, trimmed; "2.1" when the table is empty or the value blank. A
// missing table is created holding "2.1".
QString ReadDatabaseVersion();

// Creates the version table holding "2.1". Failures are shown; false then.
bool CreateVersionTable();

// Replaces every row of the version table by one row holding the version (without "V"/"v").
// Failures are shown; false then.
bool WriteDatabaseVersion(const QString& version);

// open: opens the component connection with cnStr (result not passed on). Otherwise closes the
// result set and the connection, and releases them when release is set. False on an error.
bool SetConnectionOpen(const QString& cnStr, bool open, bool release);

} // namespace qv::korrinth
