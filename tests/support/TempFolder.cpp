/*
 * Wraps a QTemporaryDir in the system temp path, whose XXXXXX becomes a unique suffix and which is
 * removed on destruction. write creates the parent folders first and returns the path even when
 * the file cannot be opened.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::test {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/quorvel-test-XXXXXX")) {}

QString TempFolder::file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return path;
}

QByteArray readAll(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace qv::test
