/*
 * Runs SQL against the job database and passes results around as XML text. Records turns a query
 * into one XML string. Value, Rows, Fields and ToArray parse that string again through rootOf and
 * childAt. MaxId and Check are built on Records plus these readers. Execute and ExecuteValue show
 * their own errors with ShowErrMsg. Records and the readers throw DataError instead.
 */
#include "backup/data/OptionDba.h"

#include "backup/data/DataError.h"
#include "backup/data/DbaSupport.h"
#include "backup/data/ShowErrMsg.h"
#include "platform/jet/JetError.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include <cmath>

namespace qv {

namespace {

// Written at the head of every Records text; the readers parse it back with LoadXmlDocument.
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>");

// The character ranges that XML 1.0 allows; anything outside them is replaced in escapeText.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Element text that parses back to exactly the value: markup characters as entities and
// carriage returns as character references (a parser turns a literal one into a line feed). A
// value of blanks only goes into a CDATA section, since parsers drop such text otherwise.
// Characters that XML cannot carry at all become U+FFFD.
QString escapeText(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    const QList<uint> codes = value.toUcs4();
    // An empty value counts as not blank, so it becomes an empty element.
    bool blanksOnly = !value.isEmpty();
    for (const uint c : codes) {
        if (c != ' ' && c != '\t' && c != '\n')
            blanksOnly = false;
    }
    if (blanksOnly)
        return QLatin1String("<![CDATA[") + value + QLatin1String("]]>");
    for (const uint c : codes) {
        switch (c) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        // Example: "a\rb" is written as a&#13;b, so it reads back with the carriage return kept.
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            if (isXmlChar(c)) {
                const char32_t code = c;
                out += QString::fromUcs4(&code, 1);
            } else {
                out += QChar(0xFFFD);
            }
        }
    }
    return out;
}

// A column name as an element name: invalid characters become "_", and a name that cannot
// start an element gets a leading "_".
QString elementName(const QString& column) {
    // Example: the column "1 col" becomes "1_col" and then, since a digit cannot start a name,
    // "_1_col".
    QString name;
    for (const QChar c : column)
        name += (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                 c == QLatin1Char('.'))
                    ? c
                    : QLatin1Char('_');
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        name.prepend(QLatin1Char('_'));
    return name;
}

QDomElement rootOf(const QString& xml) {
    QDomDocument document;
    LoadXmlDocument(document, xml);
    // The first Root anywhere in the document is used; a text that failed to parse has none, so
    // this throws.
    const QDomElement root = document.elementsByTagName(QStringLiteral("Root")).item(0).toElement();
    if (root.isNull())
        throw DataError(QStringLiteral("XML 文本无效：找不到 Root 元素。"));
    return root;
}

QDomNode childAt(const QDomNode& parent, qint32 index, const char* what) {
    // A negative index or one beyond the children gives a null node, which is reported with the
    // index and what was looked for.
    const QDomNode node = index >= 0 ? parent.childNodes().item(index) : QDomNode();
    if (node.isNull())
        throw DataError(
            QStringLiteral("XML 文本中没有第 %1 个%2。").arg(index).arg(QString::fromUtf8(what)));
    return node;
}

} // namespace

// The arguments are ignored.
void OptionDba::OperatorTableData(const QString&, const QString&, const QString&) {}

bool OptionDba::Execute(const QString& strSql, const QString& strCn) {
    try {
        jet::Connection connection = OpenDbConnection(strCn);
        connection.execute(strSql);
        connection.close();
        return true;
    } catch (const jet::JetError& e) {
        ShowErrMsg(e.description());
    }
    return false;
}

QVariant OptionDba::ExecuteValue(const QString& strSql, const QString& strCn) {
    try {
        jet::Connection connection = OpenDbConnection(strCn);
        jet::Cursor cursor = connection.query(strSql);
        // No row, or a row with no field, is treated like a failed statement, so it is shown and
        // gives 0.
        if (!cursor.next() || cursor.fieldCount() == 0)
            throw jet::JetError(jet::JetError::Statement,
                                QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，"
                                               "所需的操作要求一个当前的记录。"));
        const QVariant result = cursor.value(0);
        return result;
    } catch (const jet::JetError& e) {
        ShowErrMsg(e.description());
    }
    return QVariant(0);
}

bool OptionDba::Records(QString& strXML, const QString& strSql, const QString& strCn) {
    try {
        jet::Connection connection = OpenDbConnection(strCn);
        jet::Cursor cursor = connection.query(strSql);
        // strXML is overwritten from the start, so text from an earlier call does not remain.
        strXML = declaration;
        strXML += QLatin1String("<Root>");
        QStringList names;
        // The names are worked out once from the cursor's fields and reused for every row.
        for (int i = 0; i < cursor.fieldCount(); ++i)
            names << elementName(cursor.fieldName(i));
        while (cursor.next()) {
            strXML += QLatin1String("<Record>");
            for (int i = 0; i < names.size(); ++i) {
                strXML += QLatin1Char('<') + names.at(i) + QLatin1Char('>');
                // Each value is taken as the cursor's text and escaped, so the readers get it back
                // unchanged.
                strXML += escapeText(cursor.text(i));
                strXML += QLatin1String("</") + names.at(i) + QLatin1Char('>');
            }
            strXML += QLatin1String("</Record>");
        }
        strXML += QLatin1String("</Root>");
        return true;
    } catch (const jet::JetError& e) {
        // The database's description is kept, so the caller can show it.
        throw DataError(e.description());
    }
}

qint32 OptionDba::MaxId(const QString& TableName, const QString& strCn) {
    QString xml;
    if (!Records(xml,
                 QStringLiteral("Select Max([ID]) as [ID] from [") + TableName + QLatin1Char(']'),
                 strCn))
        return 0;
    // Record 0, field 0 holds the single MAX column; on an empty table MAX gives NULL, which is an
    // empty element and makes this return 0.
    const QString text = Value(xml, 0, 0);
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Example: " 2.5 " parses as 2.5 and rounds to 2 (halves go to even); 32767.6 rounds to 32768
    // and overflows.
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        throw DataError(QStringLiteral("类型不匹配"));
    // A 16-bit whole number, rounded as the conversion does (halves to even).
    const double rounded = std::nearbyint(number);
    if (rounded > 32767.0 || rounded < -32768.0)
        throw DataError(QStringLiteral("溢出"));
    return qint32(rounded);
}

QString OptionDba::Tosql(QString& strString) {
    // The quotes are doubled first; then "a'<b" becomes "a''&ltb".
    strString.replace(QLatin1Char('\''), QLatin1String("''"));
    strString.replace(QLatin1Char('<'), QLatin1String("&lt"));
    strString.replace(QLatin1Char('>'), QLatin1String("&gt"));
    return strString;
}

bool OptionDba::Check(const QString& strSql, const QString& strCn) {
    QString xml;
    // Rows counts the Record elements, so a result with no row gives true.
    if (Records(xml, strSql, strCn))
        return Rows(xml) < 1;
    return false;
}

QString OptionDba::Value(const QString& strXML, qint32 lngRecordset, qint32 lngFeild) {
    const QDomElement root = rootOf(strXML);
    const QDomNode record = childAt(root, lngRecordset, "记录");
    return childAt(record, lngFeild, "字段").toElement().text();
}

qint32 OptionDba::Rows(const QString& strXML) {
    // Counts every child node of Root, which Records writes only as Record elements.
    return qint32(rootOf(strXML).childNodes().size());
}

qint32 OptionDba::Fields(const QString& strXML) {
    const QDomElement root = rootOf(strXML);
    if (root.childNodes().size() < 1)
        return 0;
    // The field count comes from the first record, because every record of a Records text has the
    // same columns.
    return qint32(root.childNodes().item(0).childNodes().size());
}

bool OptionDba::ToArray(TextArray& strValues, const QString& strXML) {
    const QDomElement root = rootOf(strXML);
    const qint32 rows = qint32(root.childNodes().size());
    const qint32 fields = rows > 0 ? qint32(root.childNodes().item(0).childNodes().size()) : 0;
    // Example: 2 records of 3 fields give 3 rows of 4 texts, and only [0..1][0..2] are filled.
    strValues = TextArray(rows + 1, QStringList());
    for (QStringList& row : strValues) {
        for (qint32 j = 0; j <= fields; ++j)
            row << QString();
    }
    for (qint32 i = 0; i < rows; ++i) {
        const QDomNode record = root.childNodes().item(i);
        for (qint32 j = 0; j < fields; ++j)
            strValues[i][j] = childAt(record, j, "字段").toElement().text();
    }
    return true;
}

} // namespace qv
