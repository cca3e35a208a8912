/*
 * Builds the SQL text for Table_Files and reads the table into a JobList. The builders only
 * assemble strings: literal quotes texts, number prints doubles in plain decimal, and insertSql
 * and updateSql combine both. load and GetMaxBackupTime query through the program's connection
 * string.
 */
#include "backup/jobs/JobTable.h"

#include "backup/data/DbaSupport.h"
#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "platform/jet/JetError.h"

#include <cmath>

namespace qv {

int CurrentRecordId = 0;

QString JobTable::selectAllSql() {
    return QStringLiteral("select * from Table_Files order by 序号");
}

QString JobTable::maxBackupTimeSql() {
    return QStringLiteral("select max(备份时间) as 备份时间 from Table_Files");
}

QString JobTable::deleteSql(qint64 number) {
    return QStringLiteral("delete * from Table_Files where 序号=") + QString::number(number);
}

QString JobTable::selectOneSql(qint64 number) {
    return QStringLiteral("select * from Table_Files where 序号=") + QString::number(number);
}

QString JobTable::literal(const QString& text) {
    QString t = text;
    // Doubling each quote keeps it inside the literal: O'Hara becomes 'O''Hara'.
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString JobTable::number(double value) {
    // Whole values below 1e15 print through qint64, so 7.0 gives 7 with no point.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Other values print with 15 decimals and lose trailing zeros: 1.5 gives 1.500000000000000 and
    // then 1.5; a whole 1e15 drops to 1000000000000000. and then loses its point.
    QString text = QString::number(value, 'f', 15);
    // Plain notation without trailing zeros.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString JobTable::insertSql(const QString& fileName, const QString& path, const QString& backupName,
                            const QString& backupPath, double minutes, bool overwrite) {
    // 序号 is not among the columns written; 覆盖方式 goes in as 1 or 0 and 备份时间 unrounded.
    return QStringLiteral(
               "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)") +
           QStringLiteral(" values(") + literal(fileName) + QLatin1Char(',') + literal(path) +
           QLatin1Char(',') + literal(backupName) + QLatin1Char(',') + literal(backupPath) +
           QLatin1Char(',') + number(minutes) + QLatin1Char(',') +
           (overwrite ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(')');
}

QString JobTable::updateSql(const QString& fileName, const QString& path, const QString& backupName,
                            const QString& backupPath, double minutes, bool overwrite,
                            double recordNumber) {
    // The record number goes through number as well, so 12.0 is written as 12.
    return QStringLiteral("update Table_Files set 文件名=") + literal(fileName) +
           QStringLiteral(",路径=") + literal(path) + QStringLiteral(",备份文件名=") +
           literal(backupName) + QStringLiteral(",备份路径=") + literal(backupPath) +
           QStringLiteral(",备份时间=") + number(minutes) + QStringLiteral(",覆盖方式=") +
           (overwrite ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral(" where 序号=") +
           number(recordNumber);
}

QStringList JobTable::defaultHeaders() {
    return {QStringLiteral("序号"),     QStringLiteral("文件名"),
            QStringLiteral("路径"),     QStringLiteral("备份文件名"),
            QStringLiteral("备份路径"), QStringLiteral("备份时间(分钟)"),
            QStringLiteral("覆盖方式")};
}

bool JobTable::load(JobList& list, QStringList* headers, QString* error) {
    // Clearing first means a caller never sees rows from an earlier load mixed with these.
    list.clear();
    try {
        jet::Connection connection = OpenDbConnection(GetConnectionString());
        jet::Cursor cursor = connection.query(selectAllSql());
        if (headers) {
            headers->clear();
            for (int i = 0; i < cursor.fieldCount(); ++i)
                *headers << cursor.fieldName(i);
        }
        const int count = cursor.fieldCount();
        while (cursor.next()) {
            JobRow row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row << cursor.text(i);
            list.append(row);
        }
        return true;
    } catch (const jet::JetError& e) {
        // Cleared again because the error may come after some rows were appended; only
        // jet::JetError is caught here.
        list.clear();
        if (error)
            *error = e.description();
    }
    return false;
}

int GetMaxBackupTime() {
    OptionDba dba;
    const QVariant value = dba.ExecuteValue(JobTable::maxBackupTimeSql(), GetConnectionString());
    // max over an empty table yields null, read as 0.
    if (value.isNull())
        return 0;
    bool ok = false;
    const double minutes = value.toDouble(&ok);
    // Rounds to nearest in the current rounding mode, ties to even by default: 2.5 gives 2 and 3.5
    // gives 4. A value that is not numeric gives 0.
    return ok ? int(std::nearbyint(minutes)) : 0;
}

} // namespace qv
