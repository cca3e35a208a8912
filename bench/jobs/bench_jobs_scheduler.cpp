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
        // 2 to 1441 minutes: none divides the counts used below.
        jobs.rows.append({n, "src" + n + ".mdb", "/data/src" + n + ".mdb", "bak" + n + ".mdb",
                          "/bak/bak" + n + ".mdb", QString::number(2 + i % 1440), "True"});
    }
    int runs = 0;
    qv::Scheduler scheduler(jobs, [&](int, QString&, QString&) { ++runs; });
    scheduler.setWrapTicks(1441 * 60);

    // At a whole minute every row is read; in between, the pass knows nothing can be due.
    const struct {
        const char* what;
        qint32 count;
    } cases[] = {{"at a whole minute (every row read)", 60}, {"between minutes", 61}};
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < passes; ++i) {
            qint32 count = c.count;
            scheduler.CheckBackupTime(count);
        }
        const double perPass = timer.nsecsElapsed() / 1e3 / passes;
        std::printf("CheckBackupTime over %d jobs, none due, %s: %.1f us per pass (%d passes)\n",
                    jobCount, c.what, perPass, passes);
    }
    return runs == 0 ? 0 : 1;
}
