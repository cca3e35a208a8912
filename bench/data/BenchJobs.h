#pragma once

#include <QString>

namespace qv::bench {

// Adds `jobs` jobs of the usual shape (报表N.xls, intervals 1 to 120 minutes, both overwrite
// modes) to the job database at `path` (shipped password), in one transaction.
void fillJobs(const QString& path, int jobs);

} // namespace qv::bench
