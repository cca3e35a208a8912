#include "RecordsFixture.h"

#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "tests/data/JobDatabaseFixture.h"

#include <QFileInfo>

namespace qv::test {

namespace {

const QString kPassword = QStringLiteral("3846");

QString quoted(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

RecordsFixture::RecordsFixture() {
    makeJobDatabase(database());
    jet::Connection::openFile(database(), kPassword)
        .setAllowZeroLength(QStringLiteral("Table_System"), QStringLiteral("密码"), true);
    qv::SetProgramFolder(folder_.path());
}

RecordsFixture::~RecordsFixture() {
    qv::SetProgramFolder(QString());
}

QString RecordsFixture::database() const {
    return folder_.file(QStringLiteral("QvBackupDatabase.mdb"));
}

void RecordsFixture::exec(const QString& jetSql) const {
    jet::Connection::openFile(database(), kPassword).execute(jetSql);
}

QVariant RecordsFixture::value(const QString& jetSql) const {
    return jet::Connection::openFile(database(), kPassword).value(jetSql);
}

qint64 RecordsFixture::addJob(const QString& source, const QString& target, const QString& minutes,
                              bool overwrite) const {
    exec(
        QStringLiteral("insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) "
                       "values(%1,%2,%3,%4,%5,%6)")
            .arg(quoted(QFileInfo(source).fileName()), quoted(source),
                 quoted(QFileInfo(target).fileName()), quoted(target), minutes,
                 overwrite ? QStringLiteral("1") : QStringLiteral("0")));
    return value(QStringLiteral("select max(序号) from Table_Files")).toLongLong();
}

qint64 RecordsFixture::count(const QString& table) const {
    return value(QStringLiteral("select count(*) from [%1]").arg(table)).toLongLong();
}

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
