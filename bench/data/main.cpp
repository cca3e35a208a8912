// Benchmarks of the data layer, printed side by side:
//  1. one query-object operation (open, one statement, close) on the encrypted job database
//     against the same operation with the plain engine on an unencrypted copy of the same data;
//  2. the job list read in 序号 order (10,000 jobs by default) into the in-memory list against
//     the sqlcipher command-line tool reading the same rows from the same file.
// Usage: bench_data [jobs]

#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "backup/jobs/JobTable.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* const maxSql = "select max(备份时间) as 备份时间 from Table_Files";

// Median time of one call in microseconds.
double medianMicros(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    times.reserve(std::size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void fill(const QString& path, int jobs) {
    qv::jet::Connection c = qv::jet::Connection::openFile(path, "3846");
    c.execute("begin");
    for (int i = 1; i <= jobs; ++i)
        c.execute(qv::JobTable::insertSql(QStringLiteral("报表%1.xls").arg(i),
                                          QStringLiteral("/home/user/数据/报表%1.xls").arg(i),
                                          QStringLiteral("报表%1.xls").arg(i),
                                          QStringLiteral("/mnt/backup/报表%1.xls").arg(i),
                                          1 + i % 120, i % 2 == 0));
    c.execute("commit");
}

struct Files {
    QString db;
    QString plain;
};

Files makeFiles(const QString& folder, int jobs) {
    Files f{folder + "/QvBackupDatabase.mdb", folder + "/plain.db"};
    qv::jet::Database::createFromSchemaFile(f.db, "3846", QStringLiteral(QV_DATABASE_SCHEMA));
    fill(f.db, jobs);
    QFile::copy(f.db, f.plain);
    qv::jet::Database::changePassword(f.plain, "3846", QString());
    return f;
}

void oneOperation(const QString& folder, int jobs, const char* sql) {
    const Files f = makeFiles(folder, jobs);
    qv::SetProgramFolder(folder);
    const int runs = 400;
    qv::OptionDba dba;
    const QString cn = qv::GetConnectionString();
    dba.ExecuteValue(sql, cn); // the first open of the process derives the key
    const double encrypted = medianMicros(runs, [&] { dba.ExecuteValue(sql, cn); });
    const QByteArray plainName = QFile::encodeName(f.plain);
    const double unencrypted = medianMicros(runs, [&] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(plainName.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
        sqlite3_step(s);
        sqlite3_finalize(s);
        sqlite3_close_v2(h);
    });
    const QByteArray dbName = QFile::encodeName(f.db);
    const double passphrase = medianMicros(5, [&] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(dbName.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "PRAGMA key = '3846'", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
        sqlite3_step(s);
        sqlite3_finalize(s);
        sqlite3_close_v2(h);
    });
    std::printf("   %6d jobs, \"%s\"\n", jobs, sql);
    std::printf("     OptionDba.ExecuteValue, encrypted, raw key cached  %9.1f us\n", encrypted);
    std::printf("     plain engine on an unencrypted copy               %9.1f us\n", unencrypted);
    std::printf("     ratio                                             %9.2fx  (target <= 5x)\n",
                encrypted / unencrypted);
    std::printf("     for reference: keyed by passphrase at every open  %9.1f us\n", passphrase);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int jobs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10000;
    QTemporaryDir small, large, big;

    std::printf("1. One operation (open, one statement, close), median of 400\n");
    oneOperation(small.path(), 100, maxSql);
    oneOperation(large.path(), jobs, maxSql);
    oneOperation(big.path(), jobs, "select * from Table_Files where 序号=5000");

    // 2. The job list of `jobs` rows.
    const QString db = large.path() + "/QvBackupDatabase.mdb";
    qv::SetProgramFolder(large.path());
    qv::JobList list;
    const double listMicros = medianMicros(9, [&] {
        if (!qv::JobTable::load(list))
            std::printf("   load failed\n");
    });
    const QStringList cliArgs = {"-cmd", "PRAGMA key='3846'", db,
                                 "select * from Table_Files order by 序号"};
    int cliRows = 0;
    const double cliMicros = medianMicros(9, [&] {
        QProcess p;
        p.start("sqlcipher", cliArgs);
        p.waitForFinished(-1);
        cliRows = int(p.readAllStandardOutput().count('\n'));
    });
    std::printf("\n2. \"select * from Table_Files order by 序号\", median of 9\n");
    std::printf("     into the job list (%lld rows)                  %9.1f ms\n",
                static_cast<long long>(list.size()), listMicros / 1000.0);
    std::printf("     sqlcipher command-line tool (%d rows)          %9.1f ms\n", cliRows,
                cliMicros / 1000.0);
    std::printf("     ratio                                             %9.2fx  (target <= 2x)\n",
                listMicros / cliMicros);
    qv::SetProgramFolder(QString());
    return 0;
}
