#pragma once

#include <QByteArray>

namespace qv::jet {

// PBKDF2 with HMAC-SHA1, as SQLCipher 3 derives a page key from a passphrase and the file's salt.
// Computing it here lets later connections open with the raw key instead of paying the
// 64,000 rounds again.
QByteArray pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations,
                          int length);

} // namespace qv::jet
