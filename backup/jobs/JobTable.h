#pragma once

#include "backup/jobs/JobList.h"

#include <QString>
#include <QStringList>

namespace qv {

// The 序号 of the job last picked in the main window (0: none). The modify window reads it and
// sets it back to 0.
extern int CurrentRecordId;

// Every statement the program issues against Table_Files, built exactly as the table's users
// write them: numbers in plain decimal, texts as SQL string literals with single quotes doubled.
class JobTable {
public:
    static QString selectAllSql();     // select * from Table_Files order by 序号
    static QString maxBackupTimeSql(); // select max(备份时间) as 备份时间 from Table_Files
    static QString deleteSql(qint64 number);
    static QString selectOneSql(qint64 number);
    // minutes is the interval number as read from the editor (not rounded: 1.5 stays 1.5);
    // overwrite writes 1 ("覆盖旧文件") or 0 ("不覆盖旧文件").
    static QString insertSql(const QString& fileName, const QString& path,
                             const QString& backupName, const QString& backupPath, double minutes,
                             bool overwrite);
    static QString updateSql(const QString& fileName, const QString& path,
                             const QString& backupName, const QString& backupPath, double minutes,
                             bool overwrite, double number);

    // A text as an SQL string literal: between single quotes, each quote inside doubled.
    static QString literal(const QString& text);
    // A number in plain decimal notation with "." as the point (7, 1.5, never an exponent).
    static QString number(double value);

    // The headers of the empty list.
    static QStringList defaultHeaders();

    // Reads the whole table in 序号 order into `list` (seven cell texts per job: 序号 and
    // 备份时间 in decimal, 覆盖方式 as True/False) and its column names into *headers.
    // On failure returns false with the database's description in *error, and `list` empty;
    // the caller shows it.
    static bool load(JobList& list, QStringList* headers = nullptr, QString* error = nullptr);
};

// The largest interval in minutes; 0 when the table is empty (no message) or the query fails
// (reported by the query object's error box).
int GetMaxBackupTime();

} // namespace qv
