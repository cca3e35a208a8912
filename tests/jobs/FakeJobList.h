#pragma once

#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"

namespace qv::test {

// A job list as the main window's grid would show it: rows of cell texts, blank outside them.
class FakeJobList : public JobListProvider {
public:
    JobList rows;
    int rowCount() const override { return int(rows.size()); }
    QString cellText(int row, int column) const override {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return {};
        return rows[row][column];
    }
};

} // namespace qv::test
