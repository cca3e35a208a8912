#pragma once

#include "platform/registry/RegistryStore.h"

#include <QString>

// The read helpers behind Writ::ReadData.
namespace qv {

// A key opened for reading: it existed when it was opened.
struct OpenRegKey {
    const registry::RegistryStore* store = nullptr;
    registry::Root root = registry::Root::LocalMachine;
    QString path;
};

// Opens the key (never creating it), reads the value, and returns its text; empty on any failure.
QString ReadRegValue(const registry::RegistryStore& store, registry::Root root,
                     const QString& keyPath, const QString& valueName);

// The value's text up to its first NUL character; empty when the value cannot be read.
QString QueryRegString(const OpenRegKey& key, const QString& valueName);

} // namespace qv
