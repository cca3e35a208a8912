#pragma once

#include "backup/data/RunRecordTable.h"

#include <QAbstractTableModel>
#include <QVector>

namespace qv {

// The records window's list: one row per run record, in the order given (newest first).
// Failures are marked: "失败：" and their text in red.
class RunRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The result comes early: it is what the window is opened for; the long path goes last.
    enum Column { Started, Number, FileName, Result, Kind, Duration, Bytes, Target, ColumnCount };

    explicit RunRecordModel(QObject* parent = nullptr);

    void setRecords(const QVector<RunRecord>& records);
    const QVector<RunRecord>& records() const { return records_; }

    // The text of one cell, as shown.
    QString text(int row, int column) const;
    // "3 秒", "2 分 5 秒"; "—" when a time is missing or the clock went back during the run.
    static QString durationText(const QDateTime& started, const QDateTime& finished);
    static QString kindText(RunKind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<RunRecord> records_;
};

} // namespace qv
