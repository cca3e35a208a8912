#pragma once

#include <QByteArray>
#include <QString>

namespace qv::jet {

// Raw page keys, one per (database file, password), so that only the first open of a file pays
// for the key derivation. An entry remembers the salt it was derived with: a file that was
// replaced by one with another salt derives afresh; a password change forgets the file.
// Thread-safe.
class KeyCache {
public:
    // The 32-byte raw key for the file (canonical path) under the password, given the salt that
    // the file holds now. Derives and remembers it when needed.
    static QByteArray rawKey(const QString& file, const QString& password, const QByteArray& salt);
    // Drops every key of the file (after a password change, or a key that no longer opens it).
    static void forget(const QString& file);
    static void forget(const QString& file, const QString& password);
    // How many derivations ran in this process (lets tests see that the cache is used).
    static int derivationCount();

    static constexpr int kdfIterations = 64000;
    static constexpr int keyLength = 32;
    static constexpr int saltLength = 16;
};

} // namespace qv::jet
