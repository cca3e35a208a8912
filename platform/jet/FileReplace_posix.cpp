/*
 * Replaces one file by another with a single rename and, when the rename fails, returns the
 * system's description of the error.
 */
#include "platform/jet/FileReplace.h"

#include "platform/ui/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

namespace qv::jet {

bool replaceFile(const QString& from, const QString& to, QString* error) {
    // rename(2) replaces the target atomically.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // errno is read here, straight after the failed rename, before another call can change it.
    if (error)
        *error = qv::ui::SystemErrorText(errno);
    return false;
}

} // namespace qv::jet
