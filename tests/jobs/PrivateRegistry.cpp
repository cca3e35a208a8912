/*
 * Saves QV_REGISTRY_DIR and whether it was set, points it at a "registry" path in its own
 * temporary folder, and on destruction puts the old value back or unsets it.
 */
#include "PrivateRegistry.h"

namespace qv::test {

PrivateRegistry::PrivateRegistry()
    : saved_(qgetenv("QV_REGISTRY_DIR")), wasSet_(qEnvironmentVariableIsSet("QV_REGISTRY_DIR")) {
    qputenv("QV_REGISTRY_DIR", temp_.file("registry").toUtf8());
}

PrivateRegistry::~PrivateRegistry() {
    if (wasSet_)
        qputenv("QV_REGISTRY_DIR", saved_);
    else
        qunsetenv("QV_REGISTRY_DIR");
}

} // namespace qv::test
