// One run record write (open, one transaction: record, job state, trim to the newest 10,000,
// close) against one query-object statement (open, one update of Table_Files, close), on the
// same encrypted job database holding 10,000 jobs and 10,000 records. Both are timed the same
// way, in one process, in alternating rounds; each round is the median of its operations.
// Usage: bench_records [rounds] [records at the start, default 10,000]

#include "BenchJobs.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "backup/data/RunRecordTable.h"
#include "backup/jobs/JobTable.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kJobs = 10000;
constexpr int kPerRound = 100;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Median time of one call in microseconds over `runs` calls.
double medianMicros(int runs, const std::function<void(int)>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return median(times);
}

qv::BackupRun runOf(int i) {
    qv::BackupRun r;
    r.jobNumber = 1 + i % kJobs;
    r.fileName = QStringLiteral("报表%1.xls").arg(r.jobNumber);
    r.source = QStringLiteral("/home/user/数据/报表%1.xls").arg(r.jobNumber);
    r.target = QStringLiteral("/mnt/backup/报表%1 2026-3-15 14_07_09.xls").arg(r.jobNumber);
    r.overwrite = false;
    r.finished = QDateTime::currentDateTimeUtc();
    r.started = r.finished.addMSecs(-1500);
    r.bytes = 123456;
    r.ok = i % 10 != 0;
    r.error = r.ok ? QString() : QStringLiteral("磁盘已满，无法写入“/mnt/backup”。");
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt()) : 8;
    // Records already there; below kKept no write has anything to remove.
    const int prefill =
        argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : qv::RunRecordTable::kKept;
    QTemporaryDir folder;
    const QString db = folder.path() + "/QvBackupDatabase.mdb";
    qv::jet::Database::createFromSchemaFile(db, "3846", QStringLiteral(QV_DATABASE_SCHEMA));
    qv::bench::fillJobs(db, kJobs);
    qv::SetProgramFolder(folder.path());
    int written = 0;
    // The program makes its tables with the first record; the rest are filled in bulk.
    if (!qv::RunRecordTable::write(runOf(written++)))
        return std::printf("record write failed\n"), 1;
    {
        qv::jet::Connection c = qv::jet::Connection::openFile(db, "3846");
        c.execute("begin");
        for (; written < prefill; ++written)
            c.execute(QStringLiteral("insert into [Table_RunRecords]([序号],[文件名],[备份文件],"
                                     "[开始时间],[用时],[字节数],[成功],[错误信息],[方式]) "
                                     "values(%1,'报表%1.xls','/mnt/backup/报表%1 2026-3-15 "
                                     "14_07_09.xls',1773554828,1500,123456,1,NULL,0)")
                          .arg(1 + written % kJobs));
        c.execute("commit");
    }

    qv::OptionDba dba;
    const QString cn = qv::GetConnectionString();
    std::vector<double> records;
    std::vector<double> statements;
    for (int round = 0; round < rounds; ++round) {
        const auto recordRound = [&] {
            records.push_back(
                medianMicros(kPerRound, [&](int) { qv::RunRecordTable::write(runOf(written++)); }));
        };
        const auto statementRound = [&] {
            statements.push_back(medianMicros(kPerRound, [&](int i) {
                dba.Execute(
                    qv::JobTable::updateSql(QStringLiteral("报表%1.xls").arg(i),
                                            QStringLiteral("/home/user/数据/报表%1.xls").arg(i),
                                            QStringLiteral("报表%1.xls").arg(i),
                                            QStringLiteral("/mnt/backup/报表%1.xls").arg(i), 30,
                                            i % 2 == 0, 1 + (i * 97) % kJobs),
                    cn);
            }));
        };
        // Alternate which side goes first.
        if (round % 2 == 0) {
            recordRound();
            statementRound();
        } else {
            statementRound();
            recordRound();
        }
    }
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i)
        ratios.push_back(records[i] / statements[i]);
    const auto [rmin, rmax] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf(
        "One run record write vs one OptionDba.Execute (update of one job), %d jobs,\n"
        "%d records at the start, %d rounds x %d operations (round = median), order alternating\n",
        kJobs, prefill, rounds, kPerRound);
    std::printf("  record write      median of rounds %8.1f us  (rounds %.1f .. %.1f)\n",
                median(records), *std::min_element(records.begin(), records.end()),
                *std::max_element(records.begin(), records.end()));
    std::printf("  OptionDba update  median of rounds %8.1f us  (rounds %.1f .. %.1f)\n",
                median(statements), *std::min_element(statements.begin(), statements.end()),
                *std::max_element(statements.begin(), statements.end()));
    std::printf("  ratio per round   median %.2fx  (%.2fx .. %.2fx)  target <= 2x\n",
                median(ratios), *rmin, *rmax);
    qv::SetProgramFolder(QString());
    return 0;
}
