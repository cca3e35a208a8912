/*
 * Helpers the record tests use on top of ProgramFolder: adding a job named after its files,
 * counting a table's rows, and building a finished BackupRun with times relative to now.
 */
#include "RecordsFixture.h"

#include <QDateTime>
#include <QFileInfo>

namespace qv::test {

// The job and target names are the last path components, so /data/a.xls gives a.xls.
qint64 RecordsFixture::addJob(const QString& source, const QString& target, const QString& minutes,
                              bool overwrite) const {
    return ProgramFolder::addJob(QFileInfo(source).fileName(), source, QFileInfo(target).fileName(),
                                 target, minutes, overwrite);
}

qint64 RecordsFixture::count(const QString& table) const {
    return value(QStringLiteral("select count(*) from [%1]").arg(table)).toLongLong();
}

// The run finishes agoS seconds before the current UTC time and starts two seconds earlier. A
// failed run records 0 bytes and the given error; a successful one records 5000 bytes and no
// error.
BackupRun RecordsFixture::run(qint64 job, bool ok, qint64 agoS, RunKind kind,
                              const QString& error) {
    BackupRun r;
    r.jobNumber = job;
    r.fileName = QStringLiteral("报表%1.xls").arg(job);
    r.source = QStringLiteral("/数据/报表%1.xls").arg(job);
    r.target = QStringLiteral("/备份/报表%1.xls").arg(job);
    r.overwrite = true;
    r.kind = kind;
    r.finished = QDateTime::currentDateTimeUtc().addSecs(-agoS);
    r.started = r.finished.addSecs(-2);
    r.bytes = ok ? 5000 : 0;
    r.ok = ok;
    r.error = ok ? QString() : error;
    return r;
}

} // namespace qv::test
