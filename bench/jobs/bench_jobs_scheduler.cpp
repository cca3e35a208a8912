// One scheduler pass over 10,000 jobs of which none is due: time per pass.
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"
#include "backup/jobs/Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

class Jobs : public qv::JobListProvider {
public:
    qv::JobList rows;
    int rowCount() const override { return int(rows.size()); }
    QString cellText(int row, int column) const override {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return {};
        return rows[row][column];
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int jobCount = 10000;
    const int passes = 2000;
    Jobs jobs;
    for (int i = 0; i < jobCount; ++i) {
        const QString n = QString::number(i + 1);
        jobs.rows.append({n, "src" + n + ".mdb", "/data/src" + n + ".mdb", "bak" + n + ".mdb",
                          "/bak/bak" + n + ".mdb", QString::number(1 + i % 1440), "True"});
    }
    int runs = 0;
    qv::Scheduler scheduler(jobs, [&](int, QString&, QString&) { ++runs; });
    scheduler.setWrapTicks(1440 * 60);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < passes; ++i) {
        // Counts that are no multiple of 60: nothing is due.
        qint32 count = 1 + (i % 59);
        scheduler.CheckBackupTime(count);
    }
    const double perPass = timer.nsecsElapsed() / 1e3 / passes;
    std::printf("CheckBackupTime over %d jobs, none due: %.1f us per pass (%d passes, %d runs)\n",
                jobCount, perPass, passes, runs);
    return runs == 0 ? 0 : 1;
}
