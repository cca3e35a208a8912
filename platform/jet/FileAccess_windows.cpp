#include "platform/jet/FileAccess.h"

#include <QFile>
#include <QFileInfo>

namespace qv::jet {

bool createFileLike(const QString& path, const QString& model, QString* error, bool* exists) {
    Q_UNUSED(model);
    // A new file inherits the folder's access list, as the database beside it did.
    QFile file(path);
    const bool made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (exists)
        *exists = !made && QFileInfo::exists(path);
    if (!made && error)
        *error = file.errorString();
    return made;
}

void takeOwnershipOf(const QString& model, const QString& path) {
    Q_UNUSED(model);
    Q_UNUSED(path);
}

} // namespace qv::jet
