#include "ComTestSupport.h"

#include "platform/com/Com.h"

#include <QLibrary>

namespace qv::test {

PrivateRegistry::PrivateRegistry() : saved_(qgetenv("QV_REGISTRY_DIR")) {
    qputenv("QV_REGISTRY_DIR", folder().toUtf8());
}

PrivateRegistry::~PrivateRegistry() {
    if (saved_.isNull())
        qunsetenv("QV_REGISTRY_DIR");
    else
        qputenv("QV_REGISTRY_DIR", saved_);
}

qint32 callRegistration(const QString& library, bool unregister) {
    QLibrary file(library);
    const auto entry = reinterpret_cast<qv::com::DllRegisterServerFunction>(
        file.resolve(unregister ? "DllUnregisterServer" : "DllRegisterServer"));
    return entry ? entry() : qv::com::kErrorInLibrary;
}

} // namespace qv::test
