#pragma once

#include <QString>

namespace qv {

// How many stamped copies each job keeps ("保留份数"): Table_KeepCopies, one row per 序号 that
// keeps a bounded number (0, the default, keeps all and has no row). The table is created when
// missing. Every function opens its own connection and never throws.
class KeepCopiesTable {
public:
    // The job's number to keep; 0 (keep all) when it has none or on failure (*error set).
    static int read(qint64 jobNumber, QString* error = nullptr);
    // Stores the number (0 removes the job's row); false with *error on failure.
    static bool write(qint64 jobNumber, int keep, QString* error = nullptr);
    // Removes the job's setting.
    static bool remove(qint64 jobNumber, QString* error = nullptr);
    // The 序号 of the newest job in Table_Files (the one an insert just added); 0 when none.
    static qint64 newestJobNumber(QString* error = nullptr);
};

} // namespace qv
