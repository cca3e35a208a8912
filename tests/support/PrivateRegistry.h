#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QString>

namespace qv::test {

// Points the registry store of this process (and of the processes it starts) at an empty private
// folder for its lifetime, autostart entries included, so that no test registers into the user's
// registry or starts anything on the real desktop. Every variable it touches is put back as it
// was afterwards, unset ones unset again.
class PrivateRegistry {
public:
    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

    // The store folder, made by the first write; autostart entries go to its subfolders
    // "autostart" and "autostart-system".
    QString folder() const { return temp_.file(QStringLiteral("registry")); }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    static Saved save(const char* name);

    TempFolder temp_;
    Saved store_;
    Saved userAutostart_;
    Saved systemAutostart_;
};

// Calls the library's DllRegisterServer (or DllUnregisterServer) in this process.
qint32 callRegistration(const QString& library, bool unregister = false);

// Registers (or unregisters) a library with qvregsvr from the program folder, silently, as setup
// does; true when the tool succeeded.
bool runRegistrationTool(const QString& library, bool unregister = false);

} // namespace qv::test
