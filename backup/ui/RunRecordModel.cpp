/*
 * Shows run records as a read-only table: text() formats each column from a record, data() serves
 * that text for display and tooltips and colours failed runs red, and headerData names the
 * columns.
 */
#include "backup/ui/RunRecordModel.h"

#include <QBrush>
#include <QColor>

namespace qv {

RunRecordModel::RunRecordModel(QObject* parent) : QAbstractTableModel(parent) {}

void RunRecordModel::setRecords(const QVector<RunRecord>& records) {
    beginResetModel();
    records_ = records;
    endResetModel();
}

QString RunRecordModel::durationText(const QDateTime& started, const QDateTime& finished) {
    if (!started.isValid() || !finished.isValid())
        return QStringLiteral("—");
    // Invalid times, or a finish before the start, give a dash instead of a negative span.
    const qint64 ms = started.msecsTo(finished);
    if (ms < 0)
        return QStringLiteral("—");
    // Rounded to the nearest second: 1499 ms is 1 秒, 1500 ms is 2 秒, and 59.5 s becomes "1 分 0 秒".
    const qint64 seconds = (ms + 500) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 秒").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    // From an hour on, seconds are dropped: 3725 s shows "1 时 2 分".
    return QStringLiteral("%1 时 %2 分").arg(seconds / 3600).arg(seconds / 60 % 60);
}

QString RunRecordModel::kindText(RunKind kind) {
    switch (kind) {
    case RunKind::Scheduled:
        return QStringLiteral("定时");
    case RunKind::CatchUp:
        return QStringLiteral("补做");
    case RunKind::Manual:
        return QStringLiteral("手动");
    }
    // A value outside the three kinds gives an empty text.
    return {};
}

QString RunRecordModel::text(int row, int column) const {
    if (row < 0 || row >= records_.size())
        return {};
    const RunRecord& r = records_[row];
    switch (column) {
    case Started:
        return r.started.isValid()
                   ? r.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   : QString();
    case Number:
        return QString::number(r.jobNumber);
    case FileName:
        return r.fileName;
    case Target:
        return r.target;
    case Duration:
        return durationText(r.started, r.finished);
    case Bytes:
        // Job number and byte count are plain numbers, right-aligned by data().
        return QString::number(r.bytes);
    case Kind:
        return kindText(r.kind);
    case Result:
        return r.ok ? QStringLiteral("成功") : QStringLiteral("失败：") + r.error;
    default:
        return {};
    }
}

int RunRecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(records_.size());
}

int RunRecordModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunRecordModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    // Applies to every column, so the whole row of a failed run is red, not just its result.
    if (role == Qt::ForegroundRole && !records_[index.row()].ok)
        return QBrush(QColor(192, 0, 0));
    if (role == Qt::TextAlignmentRole && (index.column() == Number || index.column() == Bytes))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RunRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // Indexed by section number, so the order must match the column enumerators; ColumnCount
    // bounds the lookup.
    static const char* const headers[] = {"开始时间", "序号", "文件名", "结果",
                                          "方式",     "用时", "字节数", "备份文件"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headers[section]) : QVariant();
}

} // namespace qv
