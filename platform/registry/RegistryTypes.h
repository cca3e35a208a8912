#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qv::registry {

// The predefined root keys. Each root is kept in a file of its own.
enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// The classic 16-bit root selector: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER,
// 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS, 5 HKEY_CURRENT_CONFIG; 4 and every other value name no root.
std::optional<Root> rootFromSelector(int selector);
// "HKEY_LOCAL_MACHINE" and so on.
QString rootName(Root root);

enum class Status {
    Ok,
    NotFound, // the key or value does not exist (reads and deletes)
    NoRoot,   // the selector names no root key: nothing was done
    Refused,  // the system refused the write (folder not writable, store locked): nothing changed
    Corrupt,  // the store file cannot be read as a store: nothing changed, the file is kept as is
};

// What a store operation did. Callers that work best-effort may ignore it; a Corrupt status is a
// failure inside the store that callers report ("the registry file is damaged").
struct Result {
    Status status = Status::Ok;
    QString errorText; // a description fit for a message; empty when ok

    bool ok() const { return status == Status::Ok; }
    static Result success() { return {}; }
    static Result failure(Status status, const QString& text) { return {status, text}; }
};

} // namespace qv::registry
