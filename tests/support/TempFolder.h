#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString file(const QString& name) const;
    // Writes bytes to a file below the folder (creating parent folders); returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

// Reads a whole file; an empty array when it cannot be read.
QByteArray readAll(const QString& path);

} // namespace qv::test
