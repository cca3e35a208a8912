#include "platform/jet/KeyCache.h"

#include "platform/jet/KeyDerivation.h"

#include <QHash>
#include <QMutex>

namespace qv::jet {

namespace {

struct Store {
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys; // salt + UTF-8 password -> key
    int derivations = 0;
};

Store& store() {
    static Store s;
    return s;
}

} // namespace

QByteArray KeyCache::rawKey(const QString& password, const QByteArray& salt) {
    const QByteArray secret = password.toUtf8();
    const QByteArray id = salt + secret;
    Store& s = store();
    {
        QMutexLocker lock(&s.mutex);
        const auto it = s.keys.constFind(id);
        if (it != s.keys.constEnd())
            return *it;
    }
    // Derive outside the lock: it is the slow part.
    const QByteArray key = pbkdf2HmacSha1(secret, salt, kdfIterations, keyLength);
    if (key.isEmpty())
        return key; // derivation failed: nothing worth remembering
    QMutexLocker lock(&s.mutex);
    s.keys.insert(id, key);
    ++s.derivations;
    return key;
}

int KeyCache::derivationCount() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.derivations;
}

} // namespace qv::jet
