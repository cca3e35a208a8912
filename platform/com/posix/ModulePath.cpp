/*
 * Asks the dynamic loader which loaded file holds an address and returns that file's absolute
 * path.
 */
#include "platform/com/Server.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace qv::com {

QString modulePathOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace qv::com
