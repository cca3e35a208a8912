/*
 * Stores each job's number of copies to keep, one row per 序号. Every call runs on its own fresh
 * connection through withConnection, which turns any failure into a false return or a 0 result and
 * fills in *error.
 */
#include "backup/data/KeepCopiesTable.h"

#include "backup/data/FreshConnection.h"
#include "backup/data/JobDatabase.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <exception>

namespace qv {

namespace {

// The primary key allows only one row per job, which the "insert or replace" in write relies on.
const QString kCreate = QStringLiteral("CREATE TABLE IF NOT EXISTS [Table_KeepCopies] ("
                                       "[序号] INTEGER PRIMARY KEY, [保留份数] INTEGER)");

} // namespace

int KeepCopiesTable::read(qint64 jobNumber, QString* error) {
    int keep = 0;
    withConnection(error, [&](jet::Connection& c) {
        // A missing table means no job has a bounded number yet, so keep stays 0.
        if (!c.tableExists(QStringLiteral("Table_KeepCopies")))
            return;
        bool ok = false;
        const qint64 stored =
            c.value(QStringLiteral("select [保留份数] from [Table_KeepCopies] where [序号]=%1")
                        .arg(jobNumber))
                .toLongLong(&ok);
        // A damaged or negative value keeps everything: nothing is deleted on a guess.
        keep = ok && stored > 0 && stored <= 1000000 ? int(stored) : 0;
    });
    return keep;
}

bool KeepCopiesTable::write(qint64 jobNumber, int keep, QString* error) {
    return withConnection(error, [&](jet::Connection& c) {
        // The table is made before both the delete and the insert, so the first write to a new
        // database succeeds.
        c.execute(kCreate);
        if (keep <= 0)
            c.execute(
                QStringLiteral("delete from [Table_KeepCopies] where [序号]=%1").arg(jobNumber));
        else
            c.execute(QStringLiteral("insert or replace into [Table_KeepCopies]([序号],[保留份数]) "
                                     "values(%1,%2)")
                          .arg(jobNumber)
                          .arg(keep));
    });
}

bool KeepCopiesTable::remove(qint64 jobNumber, QString* error) {
    return write(jobNumber, 0, error);
}

qint64 KeepCopiesTable::newestJobNumber(QString* error) {
    qint64 number = 0;
    withConnection(error, [&](jet::Connection& c) {
        // An empty table yields NULL, which converts to 0.
        number = c.value(QStringLiteral("select max([序号]) from [Table_Files]")).toLongLong();
    });
    return number;
}

} // namespace qv
