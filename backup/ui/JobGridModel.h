#pragma once

#include "backup/jobs/JobList.h"
#include "backup/jobs/JobListProvider.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace qv {

// What the main window's grid shows: a header row and either the jobs, one row each in 序号
// order, or a single blank row when there are none. The scheduler reads the jobs through it.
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

    // JobListProvider: the jobs only (the blank row of an empty list is no job).
    int rowCount() const override;
    QString cellText(int row, int column) const override;

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    JobList rows_;
    bool blank_ = true;
};

} // namespace qv
