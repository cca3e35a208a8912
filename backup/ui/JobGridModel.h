#pragma once

#include "backup/data/RunRecordTable.h"
#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

namespace qv {

// What the main window's grid shows: a header row and either the jobs, one row each in 序号
// order, or a single blank row when there are none. The scheduler reads the jobs through it.
//
// After the table's columns come two of the list's own: "上次备份" (the last successful backup,
// local time) and "状态" (成功, the last failure's text, or why the schedule skips the row). The
// scheduler and every cell() reader see only the table's columns.
class JobGridModel : public QAbstractTableModel, public JobListProvider {
    Q_OBJECT
public:
    explicit JobGridModel(QObject* parent = nullptr);

    // Headers only, with one blank row.
    void ShowEmpty(const QStringList& headers);
    // Headers and the jobs' cell texts.
    void ShowJobs(const QStringList& headers, const JobList& jobs);

    // The cell's text; empty outside the grid.
    QString cell(int row, int column) const;

    // Columns after the table's: last success and status.
    enum { ExtraColumnCount = 2 };
    int lastSuccessColumn() const { return int(headers_.size()); }
    int statusColumn() const { return int(headers_.size()) + 1; }
    // Every job's run state, by 序号 (replaces what was known).
    void setRunStates(const QHash<qint64, JobRunState>& states);
    // One job's state changed.
    void setRunState(qint64 jobNumber, const JobRunState& state);
    const QHash<qint64, JobRunState>& runStates() const { return states_; }
    // The texts of the two columns for a job row.
    QString lastSuccessText(int row) const;
    QString statusText(int row) const;

    // JobListProvider: the jobs only (the blank row of an empty list is no job).
    int rowCount() const override;
    QString cellText(int row, int column) const override;

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    QString extraText(int row, int column) const;

    JobList rows_;
    bool blank_ = true;
    QHash<qint64, JobRunState> states_;
};

} // namespace qv
