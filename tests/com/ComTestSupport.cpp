/*
 * PrivateRegistry swaps QV_REGISTRY_DIR for its own folder and restores it on destruction; a null
 * saved value, meaning it was unset, is unset again.
 */
#include "ComTestSupport.h"

#include "platform/com/Com.h"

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
    return qv::com::RegisterLibrary(library, unregister);
}

} // namespace qv::test
