/*
 * Derives a key of the requested length with PBKDF2-HMAC-SHA1 through OpenSSL, or returns an empty
 * array when OpenSSL reports failure.
 */
#include "platform/jet/KeyDerivation.h"

#include <openssl/evp.h>

namespace qv::jet {

QByteArray pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations,
                          int length) {
    QByteArray key(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC_SHA1(password.constData(), password.size(),
                                          reinterpret_cast<const unsigned char*>(salt.constData()),
                                          salt.size(), iterations, length,
                                          reinterpret_cast<unsigned char*>(key.data()));
    // OpenSSL returns 1 on success; any other result gives an empty array, which KeyCache treats
    // as a failed derivation instead of caching it.
    return ok == 1 ? key : QByteArray();
}

} // namespace qv::jet
