#pragma once

#include "TempFolder.h"

#include "backup/jobs/BackupRun.h"

#include <QString>
#include <QVariant>

namespace qv::test {

// A fresh program folder holding a job database as the program runs it (layout 2.2); the
// program looks for its database there for the fixture's lifetime.
class RecordsFixture {
public:
    RecordsFixture();
    ~RecordsFixture();
    RecordsFixture(const RecordsFixture&) = delete;
    RecordsFixture& operator=(const RecordsFixture&) = delete;

    QString path() const { return folder_.path(); }
    QString database() const;
    const TempFolder& folder() const { return folder_; }

    void exec(const QString& jetSql) const;
    QVariant value(const QString& jetSql) const;
    // Inserts a job and returns its 序号.
    qint64 addJob(const QString& source, const QString& target, const QString& minutes,
                  bool overwrite) const;
    qint64 count(const QString& table) const;

    // An ended run of a job, `agoS` seconds before now.
    static BackupRun run(qint64 job, bool ok, qint64 agoS = 0, RunKind kind = RunKind::Scheduled,
                         const QString& error = QString());

private:
    TempFolder folder_;
};

} // namespace qv::test
