#pragma once

#include <QString>

// Changing a job database's password.
namespace qv::korrinth {

// Changes the password of the file dBase from oldPwd to newPwd (all trimmed; an empty old
// password opens the file without a key, an empty new one removes it). The file must be held by
// no other connection. Failures are shown to the user, and so is a new password that cannot work
// (the engine's raw-key form x'<hex>', or a ";"), which is refused before anything changes.
// After the change the file is opened afresh under the new password: a change that did not
// reach the file fails with the engine's description.
bool ChangeDatabasePassword(const QString& dBase, const QString& oldPwd, const QString& newPwd);

// Proves oldPwd (untrimmed) by opening dBase with it, closes the component connection, changes
// the password and reopens the component connection with cnStr. A wrong old password or a
// missing file fails without a message; a new password that cannot work is refused with one
// before anything opens.
bool VerifyAndChangePassword(const QString& cnStr, const QString& dBase, const QString& oldPwd,
                             const QString& newPwd);

} // namespace qv::korrinth
