// Benchmarks of the data layer, printed side by side:
//  1. one query-object operation (open, one statement, close) on the encrypted job database
//     against the same operation with the plain engine on an unencrypted copy of the same data;
//  2. the job list read in 序号 order (10,000 jobs by default) into the in-memory list against
//     the same query through the plain engine (SQLCipher without a key) on an unencrypted copy,
//     every field read as text into the same kind of list, in this same process. Both sides
//     open a connection per load, as the program does; rounds alternate which side goes first;
//  3. the start-up compaction of the larger file.
// Usage: bench_data [jobs] [rounds]

#include "BenchJobs.h"

#include "backup/data/JobDatabase.h"
#include "backup/data/OptionDba.h"
#include "backup/jobs/JobTable.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* const maxSql = "select max(备份时间) as 备份时间 from Table_Files";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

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

struct Files {
    QString db;
    QString plain;
};

Files makeFiles(const QString& folder, int jobs) {
    Files f{folder + "/QvBackupDatabase.mdb", folder + "/plain.db"};
    qv::jet::Database::createFromSchemaFile(f.db, "3846", QStringLiteral(QV_DATABASE_SCHEMA));
    qv::bench::fillJobs(f.db, jobs);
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
    const int rounds = argc > 2 ? std::max(4, QByteArray(argv[2]).toInt()) : 8;
    QTemporaryDir small, large, big;

    std::printf("1. One operation (open, one statement, close), median of 400\n");
    oneOperation(small.path(), 100, maxSql);
    oneOperation(large.path(), jobs, maxSql);
    oneOperation(big.path(), jobs, "select * from Table_Files where 序号=5000");

    // 2. The job list of `jobs` rows, both sides in this process.
    const QString plain = large.path() + "/plain.db";
    qv::SetProgramFolder(large.path());
    qv::JobList list;
    const auto programLoad = [&] {
        if (!qv::JobTable::load(list))
            std::printf("   load failed\n");
    };
    const QByteArray plainName = QFile::encodeName(plain);
    const QByteArray listSql = qv::JobTable::selectAllSql().toUtf8();
    qv::JobList plainList;
    const auto plainLoad = [&] {
        plainList.clear();
        sqlite3* h = nullptr;
        sqlite3_open_v2(plainName.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, listSql.constData(), -1, &s, nullptr);
        const int count = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            qv::JobRow row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                         sqlite3_column_bytes(s, i));
            plainList.append(row);
        }
        sqlite3_finalize(s);
        sqlite3_close_v2(h);
    };
    programLoad(); // both sides warm: key cached, pages in the system's cache
    plainLoad();
    std::vector<double> programMs, plainMs, ratios;
    for (int round = 0; round < rounds; ++round) {
        double p = 0, q = 0;
        if (round % 2 == 0) {
            p = medianMicros(3, programLoad) / 1000.0;
            q = medianMicros(3, plainLoad) / 1000.0;
        } else {
            q = medianMicros(3, plainLoad) / 1000.0;
            p = medianMicros(3, programLoad) / 1000.0;
        }
        programMs.push_back(p);
        plainMs.push_back(q);
        ratios.push_back(p / q);
    }
    const auto spread = [](const std::vector<double>& v) {
        return std::make_pair(*std::min_element(v.begin(), v.end()),
                              *std::max_element(v.begin(), v.end()));
    };
    std::printf("\n2. \"select * from Table_Files order by 序号\", %d rounds alternating which "
                "side goes first,\n   each round the median of 3 loads; median [min - max]\n",
                rounds);
    const auto [pMin, pMax] = spread(programMs);
    const auto [qMin, qMax] = spread(plainMs);
    const auto [rMin, rMax] = spread(ratios);
    std::printf("     into the job list, encrypted (%lld rows)          %7.2f ms [%.2f - %.2f]\n",
                static_cast<long long>(list.size()), median(programMs), pMin, pMax);
    std::printf("     plain engine, unencrypted copy (%lld rows)        %7.2f ms [%.2f - %.2f]\n",
                static_cast<long long>(plainList.size()), median(plainMs), qMin, qMax);
    std::printf("     ratio per round                                   %7.2fx [%.2f - %.2f]"
                "  (target <= 2x)\n",
                median(ratios), rMin, rMax);

    // 3. The start-up compaction of the same file: open alone, copy, open and read every page
    //    of the copy, rename it over the database.
    const QString db = large.path() + "/QvBackupDatabase.mdb";
    const double compactMicros =
        medianMicros(5, [&] { qv::CompactJobDatabase(db, qv::DatabasePassword()); });
    std::printf("\n3. Start-up compaction of %d jobs (%lld bytes), median of 5  %9.1f ms\n", jobs,
                static_cast<long long>(QFileInfo(db).size()), compactMicros / 1000.0);
    qv::SetProgramFolder(QString());
    return 0;
}
