#pragma once

#include <QByteArray>
#include <QString>

namespace qv::jet {

// Raw page keys, so that only the first open pays for the key derivation. The key depends on
// nothing but the password and the file's salt (its first 16 bytes), so it is remembered under
// exactly those: a file replaced by one with another salt, or a changed password, simply looks
// up another entry, and copies of a file share their key. Thread-safe.
class KeyCache {
public:
    // The 32-byte raw key for the password and salt; derived and remembered when needed.
    static QByteArray rawKey(const QString& password, const QByteArray& salt);
    // How many derivations ran in this process (lets tests see that the cache is used).
    static int derivationCount();

    static constexpr int kdfIterations = 64000;
    static constexpr int keyLength = 32;
    static constexpr int saltLength = 16;
};

} // namespace qv::jet
