#pragma once

#include "platform/jet/Connection.h"

#include <QDomDocument>
#include <QString>

namespace qv {

// Opens a connection to the job database with a connection text. No error handling of its
// own: qv::jet::JetError reaches the calling method.
jet::Connection OpenDbConnection(const QString& strCn);

// Loads an XML text into a fresh document; returns true whether or not the text parsed (a text
// that did not parse leaves the document empty, and the readers then fail).
bool LoadXmlDocument(QDomDocument& document, const QString& xml);

} // namespace qv
