#pragma once

#include <QString>

namespace qv {

// The scheduler's view of the job list that the main window owns (its grid). Rows are the jobs
// in 序号 order counted from 0 (grid row r is row r - 1 here, the header row not counted);
// columns are the JobColumn indexes of JobList.h. Both calls are made on every tick, so they
// should be cheap; the list may change between calls (a reload while a box is open).
class JobListProvider {
public:
    virtual ~JobListProvider() = default;
    virtual int rowCount() const = 0;
    // The cell's text as the list shows it; empty for a row or column out of range.
    virtual QString cellText(int row, int column) const = 0;
};

} // namespace qv
