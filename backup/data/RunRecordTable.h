#pragma once

#include "backup/jobs/BackupRun.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace qv {

// One stored run record, as read back. A damaged row reads with invalid times, 0 numbers and
// empty texts where its cells hold nothing usable; it never fails the read.
struct RunRecord {
    qint64 id = 0;
    qint64 jobNumber = 0;
    QString fileName;
    QString target; // the file actually written
    QDateTime started;
    QDateTime finished; // UTC; invalid when the stored text is not a time
    qint64 bytes = 0;
    bool ok = false;
    QString error;
    RunKind kind = RunKind::Scheduled;
};

// What the runs of one job left: its last successful backup and its last result.
struct JobRunState {
    QDateTime lastSuccess; // end of the last successful run, UTC; invalid: none known
    bool hasResult = false;
    bool lastOk = false;
    QString lastError;
};

// The run records in the job database: Table_RunRecords (one row per ended run, the newest
// kKept kept) and Table_RunState (per 序号, the last success and the last result). Both tables
// are created when missing. Times are stored in whole seconds UTC; a record's end is its start
// plus its duration in milliseconds.
//
// Every function opens its own connection and never throws: a failure returns false (or an
// empty result) with the database's description in *error.
class RunRecordTable {
public:
    static constexpr int kKept = 10000;

    // Stores the ended run and the job's state in one transaction, then drops records beyond
    // the newest kKept.
    static bool write(const BackupRun& run, QString* error = nullptr);

    // The records newest first; only one job's when `jobNumber` is given.
    static QVector<RunRecord> read(std::optional<qint64> jobNumber = std::nullopt,
                                   QString* error = nullptr);
    // Every job's state by 序号.
    static QHash<qint64, JobRunState> states(QString* error = nullptr);
    // Forgets a job's state (its records stay).
    static bool removeState(qint64 jobNumber, QString* error = nullptr);

    // The stored form of a time (whole seconds since 1970 UTC, as SQL; NULL for none) and back
    // (invalid for a cell that holds no whole number).
    static QString timeValue(const QDateTime& time);
    static QDateTime parseTime(const QVariant& stored);
};

} // namespace qv
