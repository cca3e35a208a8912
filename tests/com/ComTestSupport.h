#pragma once

#include "TempFolder.h"

#include <QString>

namespace qv::test {

// Points the registry of this process (and of the processes it starts) at a fresh private
// folder for its lifetime, so that no test registers into the user's registry.
class PrivateRegistry {
public:
    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;
    QString folder() const { return temp_.file("registry"); }

private:
    TempFolder temp_;
    QByteArray saved_;
};

// Calls the library's DllRegisterServer (or DllUnregisterServer) in this process.
qint32 callRegistration(const QString& library, bool unregister = false);

} // namespace qv::test
