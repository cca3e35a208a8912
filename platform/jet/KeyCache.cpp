#include "platform/jet/KeyCache.h"

#include "platform/jet/KeyDerivation.h"

#include <QHash>
#include <QMutex>

namespace qv::jet {

namespace {

struct Entry {
    QByteArray salt;
    QByteArray key;
};

struct Store {
    QMutex mutex;
    QHash<QString, QHash<QString, Entry>> byFile;
    int derivations = 0;
};

Store& store() {
    static Store s;
    return s;
}

} // namespace

QByteArray KeyCache::rawKey(const QString& file, const QString& password, const QByteArray& salt) {
    Store& s = store();
    {
        QMutexLocker lock(&s.mutex);
        const auto f = s.byFile.constFind(file);
        if (f != s.byFile.constEnd()) {
            const auto e = f->constFind(password);
            if (e != f->constEnd() && e->salt == salt)
                return e->key;
        }
    }
    // Derive outside the lock: it is the slow part.
    const QByteArray key = pbkdf2HmacSha1(password.toUtf8(), salt, kdfIterations, keyLength);
    QMutexLocker lock(&s.mutex);
    s.byFile[file][password] = Entry{salt, key};
    ++s.derivations;
    return key;
}

void KeyCache::forget(const QString& file) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    s.byFile.remove(file);
}

void KeyCache::forget(const QString& file, const QString& password) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    const auto f = s.byFile.find(file);
    if (f != s.byFile.end())
        f->remove(password);
}

int KeyCache::derivationCount() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.derivations;
}

} // namespace qv::jet
