#pragma once

#include "ProgramFolder.h"

#include "backup/jobs/BackupRun.h"

#include <QString>

namespace qv::test {

// A program folder as the program runs it (layout 2.2), with what the record tests ask of it.
class RecordsFixture : public ProgramFolder {
public:
    // Inserts a job named after its source and target files and returns its 序号.
    qint64 addJob(const QString& source, const QString& target, const QString& minutes,
                  bool overwrite) const;
    qint64 count(const QString& table) const;

    // An ended run of a job, `agoS` seconds before now.
    static BackupRun run(qint64 job, bool ok, qint64 agoS = 0, RunKind kind = RunKind::Scheduled,
                         const QString& error = QString());
};

} // namespace qv::test
