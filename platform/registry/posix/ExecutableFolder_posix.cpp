/*
 * Finds the folder of the running executable, from /proc/self/exe when no application object
 * exists.
 */
#include "platform/registry/ExecutableFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qv::registry {

QString executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

} // namespace qv::registry
