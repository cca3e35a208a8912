/*
 * Maps the classic numeric root selector to a Root and names each root; selector 4 and every value
 * outside 0..5 yield nullopt.
 */
#include "platform/registry/RegistryTypes.h"

namespace qv::registry {

std::optional<Root> rootFromSelector(int selector) {
    switch (selector) {
    case 0:
        return Root::ClassesRoot;
    case 1:
        return Root::CurrentUser;
    case 2:
        return Root::LocalMachine;
    case 3:
        return Root::Users;
    case 5:
        return Root::CurrentConfig;
    default:
        return std::nullopt;
    }
}

QString rootName(Root root) {
    switch (root) {
    case Root::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case Root::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case Root::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case Root::Users:
        return QStringLiteral("HKEY_USERS");
    case Root::CurrentConfig:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

} // namespace qv::registry
