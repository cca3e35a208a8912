#pragma once

#include <QString>

namespace qv::jet {

// The parts of an OLE DB style connection text that this engine understands:
//   Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=<path>;Jet OLEDB:database Password=<password>
// Keys are case-insensitive and may come in any order; values are taken verbatim, so a password
// keeps its blanks. A data source holding ";" or a double quote is written in double quotes with
// an inner double quote doubled (as ADO writes it), and read back the same way; any other text is
// exactly the program's classic form. Unknown keys are ignored.
class ConnectionText {
public:
    // Throws JetError(BadConnectionText) when there is no Data Source or the provider is not Jet.
    static ConnectionText parse(const QString& text);
    // Builds the text in the program's fixed form.
    static QString build(const QString& path, const QString& password);
    // The value as it stands in a connection text: unchanged, or quoted when it holds ";" or '"'.
    static QString quoteValue(const QString& value);

    QString dataSource;
    QString password;
};

} // namespace qv::jet
