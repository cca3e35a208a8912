#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qv {

// A two-dimensional text array, indexed [row][field].
using TextArray = QVector<QStringList>;

// The program's one class for running SQL against the job database. Create one per piece of
// work; it keeps nothing between calls. Every method that touches the database opens its own
// connection with the connection text (GetConnectionString) and closes it before returning.
//
// Execute and ExecuteValue report their own failures through ShowErrMsg and return false / 0.
// Records, MaxId, Check and the XML readers (Value, Rows, Fields, ToArray) report nothing:
// their failures reach the caller as qv::DataError.
//
// The XML result text of Records is one line:
//   <?xml version="1.0" encoding="gb2312"?><Root><Record><ID>7</ID><Name>abc</Name></Record></Root>
// Values are written as Jet shows them (whole numbers in decimal, True/False, NULL as an empty
// element) and escaped, so that any text comes back unchanged from the readers. A column name
// that is not a valid XML name is made into one (invalid characters become "_").
class OptionDba {
public:
    // Kept for the interface's completeness; does nothing.
    void OperatorTableData(const QString& DbName, const QString& SQL, const QString& PWD);
    // Runs a statement; true when it ran (also when it changed no row).
    bool Execute(const QString& strSql, const QString& strCn);
    // First field of the first row (a null QVariant for NULL); the number 0 on failure,
    // including an empty result.
    QVariant ExecuteValue(const QString& strSql, const QString& strCn);
    // Renders the whole result as XML into strXML; true when it holds the whole result.
    // On failure strXML holds what had been built, and DataError is thrown.
    bool Records(QString& strXML, const QString& strSql, const QString& strCn);
    // The largest [ID] of the table as a 16-bit number; 0 when the table has no row.
    // DataError when the value is out of range (overflow) or not a number.
    qint32 MaxId(const QString& TableName, const QString& strCn);
    // Doubles single quotes and turns "<" and ">" into "&lt" and "&gt" (no semicolon), in the
    // argument itself; returns the changed text.
    QString Tosql(QString& strString);
    // True when the query returns no row.
    bool Check(const QString& strSql, const QString& strCn);

    // Readers of a Records text; DataError when the text does not parse or an index is beyond
    // the records or fields.
    QString Value(const QString& strXML, qint32 lngRecordset, qint32 lngFeild);
    qint32 Rows(const QString& strXML);
    qint32 Fields(const QString& strXML);
    // Fills strValues with rows+1 rows of fields+1 texts (the last row and field stay empty).
    bool ToArray(TextArray& strValues, const QString& strXML);
};

} // namespace qv
