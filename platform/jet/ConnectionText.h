#pragma once

#include <QString>

namespace qv::jet {

// The parts of an OLE DB style connection text that this engine understands:
//   Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=<path>;Jet OLEDB:database Password=<password>
// Keys are case-insensitive and may come in any order; values are taken verbatim (no quoting),
// so a password keeps its blanks. Unknown keys are ignored.
class ConnectionText {
public:
    // Throws JetError(BadConnectionText) when there is no Data Source or the provider is not Jet.
    static ConnectionText parse(const QString& text);
    // Builds the text in the program's fixed form.
    static QString build(const QString& path, const QString& password);

    QString dataSource;
    QString password;
};

} // namespace qv::jet
