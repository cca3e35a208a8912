#include "backup/data/DbaSupport.h"

namespace qv {

jet::Connection OpenDbConnection(const QString& strCn) {
    return jet::Connection::open(strCn);
}

bool LoadXmlDocument(QDomDocument& document, const QString& xml) {
    document = QDomDocument();
    // The parser keeps what it read before an error; readers must not see half a document.
    if (!document.setContent(xml))
        document = QDomDocument();
    return true;
}

} // namespace qv
