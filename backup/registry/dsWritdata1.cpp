/*
 * Reads a registry string value only when its key already exists, returning empty text on any
 * failure and cutting the text at its first NUL character.
 */
#include "backup/registry/dsWritdata1.h"

namespace qv {

QString ReadRegValue(const registry::RegistryStore& store, registry::Root root,
                     const QString& keyPath, const QString& valueName) {
    if (!store.keyExists(root, keyPath).ok())
        return {};
    const OpenRegKey key{&store, root, keyPath};
    return QueryRegString(key, valueName);
}

QString QueryRegString(const OpenRegKey& key, const QString& valueName) {
    if (!key.store)
        return {};
    QString data;
    if (!key.store->value(key.root, key.path, valueName, &data).ok())
        return {};
    // A stored value "ab\0cd" comes back as "ab"; text without a NUL is returned whole.
    const int nul = data.indexOf(QChar(0));
    return nul < 0 ? data : data.left(nul);
}

} // namespace qv
