#include "backup/ui/JobGridModel.h"

namespace qv {

JobGridModel::JobGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void JobGridModel::ShowEmpty(const QStringList& headers) {
    beginResetModel();
    headers_ = headers;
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

int JobGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int JobGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant JobGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return cell(index.row(), index.column());
}

QVariant JobGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < headers_.size() ? headers_[section] : QVariant();
    return {};
}

} // namespace qv
