/*
 * Fills the job database at a path with generated job rows, running every insert on one connection
 * inside a single begin/commit transaction.
 */
#include "BenchJobs.h"

#include "backup/jobs/JobTable.h"
#include "platform/jet/Connection.h"

namespace qv::bench {

void fillJobs(const QString& path, int jobs) {
    qv::jet::Connection c = qv::jet::Connection::openFile(path, "3846");
    c.execute("begin");
    // The interval argument is 1 + i % 120: job 119 gets 120, job 120 wraps to 1; even jobs pass
    // true last.
    for (int i = 1; i <= jobs; ++i)
        c.execute(qv::JobTable::insertSql(QStringLiteral("报表%1.xls").arg(i),
                                          QStringLiteral("/home/user/数据/报表%1.xls").arg(i),
                                          QStringLiteral("报表%1.xls").arg(i),
                                          QStringLiteral("/mnt/backup/报表%1.xls").arg(i),
                                          1 + i % 120, i % 2 == 0));
    c.execute("commit");
}

} // namespace qv::bench
