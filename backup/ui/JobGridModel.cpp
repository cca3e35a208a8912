/*
 * Holds the grid's header texts and job rows, and adds two computed columns after them, last
 * success and status, drawn from run states keyed by job number. blank_ separates the two row
 * counts. The view's rowCount(parent) counts the single placeholder row of an empty list, while
 * the JobListProvider rowCount reports 0, so the scheduler and the extra columns see no job.
 */
#include "backup/ui/JobGridModel.h"

#include "backup/jobs/IntervalRule.h"

#include <QBrush>
#include <QColor>

namespace qv {

JobGridModel::JobGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void JobGridModel::ShowEmpty(const QStringList& headers) {
    beginResetModel();
    headers_ = headers;
    // One row of empty cells, one per header, so the view still shows a row under the headers.
    rows_ = {JobRow(headers.size())};
    blank_ = true;
    endResetModel();
}

void JobGridModel::ShowJobs(const QStringList& headers, const JobList& jobs) {
    beginResetModel();
    headers_ = headers;
    rows_ = jobs;
    blank_ = false;
    endResetModel();
}

QString JobGridModel::cell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return {};
    return rows_[row][column];
}

int JobGridModel::rowCount() const {
    return blank_ ? 0 : int(rows_.size());
}

QString JobGridModel::cellText(int row, int column) const {
    return row < rowCount() ? cell(row, column) : QString();
}

void JobGridModel::setRunStates(const QHash<qint64, JobRunState>& states) {
    states_ = states;
    // Repaints the two extra columns of every row; before the first ShowEmpty or ShowJobs there
    // are no rows to repaint.
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0, lastSuccessColumn()),
                           index(int(rows_.size()) - 1, statusColumn()));
}

void JobGridModel::setRunState(qint64 jobNumber, const JobRunState& state) {
    states_.insert(jobNumber, state);
    // Scans job rows by their ColNumber text and repaints every row with that number; the blank
    // row never matches because rowCount() is 0 then.
    for (int row = 0; row < rowCount(); ++row) {
        if (cell(row, ColNumber).toLongLong() == jobNumber)
            Q_EMIT dataChanged(index(row, lastSuccessColumn()), index(row, statusColumn()));
    }
}

QString JobGridModel::lastSuccessText(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const auto it = states_.constFind(cell(row, ColNumber).toLongLong());
    if (it == states_.cend() || !it->lastSuccess.isValid())
        return {};
    return it->lastSuccess.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString JobGridModel::statusText(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    // A row the schedule skips says so first: that is why nothing happens.
    const QString skip = IntervalRule::skipReason(IntervalRule::check(cell(row, ColInterval)));
    if (!skip.isEmpty())
        return skip;
    const auto it = states_.constFind(cell(row, ColNumber).toLongLong());
    if (it == states_.cend() || !it->hasResult)
        return {};
    return it->lastOk ? QStringLiteral("成功") : it->lastError;
}

QString JobGridModel::extraText(int row, int column) const {
    if (column == lastSuccessColumn())
        return lastSuccessText(row);
    if (column == statusColumn())
        return statusText(row);
    return {};
}

int JobGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int JobGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size()) + ExtraColumnCount;
}

QVariant JobGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Columns at or past the header count are the computed ones.
    const bool extra = index.column() >= lastSuccessColumn();
    if (role == Qt::ForegroundRole && index.column() == statusColumn()) {
        // A failing job and a row the schedule skips stand out.
        const QString status = statusText(index.row());
        // Because statusText checks rowCount(), the blank row's status is empty and never red.
        if (!status.isEmpty() && status != QLatin1String("成功"))
            return QBrush(QColor(192, 0, 0));
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return extra ? extraText(index.row(), index.column()) : cell(index.row(), index.column());
}

QVariant JobGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section == lastSuccessColumn())
            return QStringLiteral("上次备份");
        if (section == statusColumn())
            return QStringLiteral("状态");
        // Sections past the headers give an empty value, and vertical headers get none.
        return section < headers_.size() ? headers_[section] : QVariant();
    }
    return {};
}

} // namespace qv
