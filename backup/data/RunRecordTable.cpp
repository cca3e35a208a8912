/*
 * Keeps a history of backup runs and the latest result of each job. write stores one BackupRun
 * inside a transaction. That adds a record to Table_RunRecords, updates or inserts the job's row
 * in Table_RunState, and prunes old records. read and states rebuild RunRecord and JobRunState
 * values from those tables. removeState forgets one job. Both tables are created on demand, and
 * every call opens its own connection through withConnection.
 */
#include "backup/data/RunRecordTable.h"

#include "backup/data/FreshConnection.h"
#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Cursor.h"
#include "platform/jet/JetError.h"

#include <exception>

namespace qv {

namespace {

// [ID] only grows, which the pruning in storeRun relies on to find the newest records. Times are
// seconds since the epoch, and 用时 is in milliseconds.
const QString kCreateRecords = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS [Table_RunRecords] ([ID] autoincrement(1,1),"
    " [序号] INTEGER, [文件名] TEXT, [备份文件] TEXT, [开始时间] INTEGER, [用时] INTEGER,"
    " [字节数] INTEGER, [成功] INTEGER, [错误信息] TEXT, [方式] INTEGER)");
// One row per job because of the primary key; storeRun updates the row and inserts it only when
// the update changed nothing.
const QString kCreateState = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS [Table_RunState] ([序号] INTEGER PRIMARY KEY, [上次备份] INTEGER,"
    " [上次成功] INTEGER, [上次错误] TEXT)");

// Example: O'Neil becomes 'O''Neil', so the text cannot end the SQL literal early.
QString literal(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A null text is stored as NULL; an empty but non-null text is stored as ''.
QString nullableLiteral(const QString& text) {
    return text.isNull() ? QStringLiteral("NULL") : literal(text);
}

// Both statements use IF NOT EXISTS, so calling them on every read costs no error when the tables
// are there.
void ensureTables(jet::Connection& c) {
    c.execute(kCreateRecords);
    c.execute(kCreateState);
}

// These codes are what the 方式 column holds; kindFromCode maps them back.
int kindCode(RunKind kind) {
    switch (kind) {
    case RunKind::Scheduled:
        return 0;
    case RunKind::CatchUp:
        return 1;
    case RunKind::Manual:
        return 2;
    }
    return 0;
}

// Any unknown or damaged code reads back as Scheduled.
RunKind kindFromCode(const QVariant& value) {
    switch (value.toLongLong()) {
    case 1:
        return RunKind::CatchUp;
    case 2:
        return RunKind::Manual;
    default:
        return RunKind::Scheduled;
    }
}

// A cell that does not convert to a number reads as 0 rather than failing the read.
qint64 wholeNumber(const QVariant& value) {
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? n : 0;
}

// The insert, the state update and the pruning run on the caller's open transaction, so they take
// effect together or not at all.
void storeRun(jet::Connection& c, const BackupRun& run) {
    const QString number = QString::number(run.jobNumber);
    // Whole seconds and a duration in milliseconds: every start compacts the database, so the
    // records are kept small.
    const QString started = RunRecordTable::timeValue(run.started);
    // Without both times, 用时 is NULL and read leaves finished invalid.
    const QString duration = run.started.isValid() && run.finished.isValid()
                                 ? QString::number(run.started.msecsTo(run.finished))
                                 : QStringLiteral("NULL");
    const QString finished = RunRecordTable::timeValue(run.finished);
    // Example: a run from 10:00:00.700 to 10:00:05.200 stores the seconds of 10:00:00 and 4500;
    // read then gives a finished time of 10:00:04.500.
    c.execute(QStringLiteral("insert into [Table_RunRecords]([序号],[文件名],[备份文件],[开始时间],"
                             "[用时],[字节数],[成功],[错误信息],[方式]) values(%1,%2,%3,%4,%5,"
                             "%6,%7,%8,%9)")
                  .arg(number, literal(run.fileName), literal(run.target), started, duration,
                       QString::number(run.bytes), QLatin1String(run.ok ? "1" : "0"),
                       run.ok ? QStringLiteral("NULL") : literal(run.error),
                       QString::number(kindCode(run.kind))));
    // A failure keeps the last success; a success clears the last error.
    const QString update =
        run.ok ? QStringLiteral("update [Table_RunState] set [上次备份]=%2,[上次成功]=1,"
                                "[上次错误]=NULL where [序号]=%1")
                     .arg(number, finished)
               : QStringLiteral("update [Table_RunState] set [上次成功]=0,[上次错误]=%2 where "
                                "[序号]=%1")
                     .arg(number, literal(run.error));
    // execute returns the number of changed rows; 0 means the job has no state row yet.
    if (c.execute(update) == 0) {
        c.execute(QStringLiteral("insert into [Table_RunState]([序号],[上次备份],[上次成功],"
                                 "[上次错误]) values(%1,%2,%3,%4)")
                      .arg(number, run.ok ? finished : QStringLiteral("NULL"),
                           QLatin1String(run.ok ? "1" : "0"),
                           run.ok ? QStringLiteral("NULL") : nullableLiteral(run.error)));
    }
    // Only the newest records stay. Keys only grow and records only go from the oldest end, so
    // the newest are the largest keys; found from the key's top, without reading every page.
    c.execute(QStringLiteral("delete from [Table_RunRecords] where [ID] <= (select max([ID]) from "
                             "[Table_RunRecords]) - %1")
                  .arg(RunRecordTable::kKept));
}

} // namespace

// NULL for an invalid time, so an unknown time is stored as NULL rather than as 0.
QString RunRecordTable::timeValue(const QDateTime& time) {
    return time.isValid() ? QString::number(time.toSecsSinceEpoch()) : QStringLiteral("NULL");
}

// Interpreted as UTC seconds, the same way timeValue wrote them.
QDateTime RunRecordTable::parseTime(const QVariant& stored) {
    // Only a whole number is a stored time; anything else in the cell is damage.
    if (stored.isNull() || stored.typeId() != QMetaType::LongLong)
        return {};
    return QDateTime::fromSecsSinceEpoch(stored.toLongLong(), Qt::UTC);
}

// A second failure, or a failure of any other kind, is rethrown and turned by withConnection into
// false with *error set.
bool RunRecordTable::write(const BackupRun& run, QString* error) {
    return withConnection(error, [&run](jet::Connection& c) {
        // The tables are made on the first write that misses them, not checked on every write.
        for (int attempt = 0;; ++attempt) {
            // Takes the write lock at the start, so another writer cannot slip in between the
            // steps of storeRun.
            c.execute(QStringLiteral("begin immediate"));
            try {
                storeRun(c, run);
                c.execute(QStringLiteral("commit"));
                return;
            } catch (const jet::JetError& e) {
                try {
                    // A failed rollback is ignored, so the original error is the one that gets
                    // reported.
                    c.execute(QStringLiteral("rollback"));
                } catch (const jet::JetError&) {
                }
                // A refused statement may be a missing table: make them and try once more.
                if (attempt > 0 || e.kind() != jet::JetError::Statement)
                    throw;
                // After the tables are made the loop starts a fresh transaction; attempt is now 1,
                // so a second failure is not retried.
                ensureTables(c);
            }
        }
    });
}

// Without a job number, every job's records are returned.
QVector<RunRecord> RunRecordTable::read(std::optional<qint64> jobNumber, QString* error) {
    QVector<RunRecord> records;
    withConnection(error, [&](jet::Connection& c) {
        // Reading also creates missing tables, so a new database gives an empty list instead of an
        // error.
        ensureTables(c);
        QString sql = QStringLiteral("select [ID],[序号],[文件名],[备份文件],[开始时间],[用时],"
                                     "[字节数],[成功],[错误信息],[方式] from [Table_RunRecords]");
        if (jobNumber)
            sql += QStringLiteral(" where [序号]=%1").arg(*jobNumber);
        // Newest first, since keys only grow.
        sql += QStringLiteral(" order by [ID] desc");
        jet::Cursor rows = c.query(sql);
        while (rows.next()) {
            RunRecord r;
            r.id = wholeNumber(rows.value(0));
            r.jobNumber = wholeNumber(rows.value(1));
            r.fileName = rows.text(2);
            r.target = rows.text(3);
            r.started = parseTime(rows.value(4));
            // finished is rebuilt from the start plus the duration, so it stays invalid when
            // either one is missing or damaged.
            if (r.started.isValid() && rows.value(5).typeId() == QMetaType::LongLong)
                r.finished = r.started.addMSecs(rows.value(5).toLongLong());
            r.bytes = wholeNumber(rows.value(6));
            // Anything other than 1, including a damaged cell, counts as a failure.
            r.ok = wholeNumber(rows.value(7)) == 1;
            r.error = rows.text(8);
            r.kind = kindFromCode(rows.value(9));
            records.push_back(r);
        }
    });
    return records;
}

// Keyed by 序号; a job with no runs has no entry.
QHash<qint64, JobRunState> RunRecordTable::states(QString* error) {
    QHash<qint64, JobRunState> states;
    withConnection(error, [&](jet::Connection& c) {
        ensureTables(c);
        jet::Cursor rows = c.query(
            QStringLiteral("select [序号],[上次备份],[上次成功],[上次错误] from [Table_RunState]"));
        while (rows.next()) {
            bool ok = false;
            const qint64 number = rows.value(0).toLongLong(&ok);
            // A row whose 序号 is not a number is skipped.
            if (!ok)
                continue;
            JobRunState s;
            s.lastSuccess = parseTime(rows.value(1));
            // Tells a job that has never finished a run (NULL) apart from one whose last run
            // failed.
            s.hasResult = !rows.isNull(2);
            s.lastOk = wholeNumber(rows.value(2)) == 1;
            s.lastError = rows.text(3);
            states.insert(number, s);
        }
    });
    return states;
}

bool RunRecordTable::removeState(qint64 jobNumber, QString* error) {
    return withConnection(error, [jobNumber](jet::Connection& c) {
        // A missing table means there is no state to remove, and that still counts as success.
        if (c.tableExists(QStringLiteral("Table_RunState")))
            c.execute(
                QStringLiteral("delete from [Table_RunState] where [序号]=%1").arg(jobNumber));
    });
}

} // namespace qv
