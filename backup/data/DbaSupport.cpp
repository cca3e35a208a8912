#include "backup/data/DbaSupport.h"

namespace qv {

jet::Connection OpenDbConnection(const QString& strCn) {
    return jet::Connection::open(strCn);
}

bool LoadXmlDocument(QDomDocument& document, const QString& xml) {
    document = QDomDocument();
    document.setContent(xml);
    return true;
}

} // namespace qv
