#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qv {

// A window's data control: it runs its record source against the database named by its
// connection text and keeps the rows, so that a window can show them. Each refresh opens its
// own connection and closes it before returning.
class DataControl : public QObject {
    Q_OBJECT
public:
    explicit DataControl(const QString& name, QObject* parent = nullptr);

    void setConnectionString(const QString& text) { connectionString_ = text; }
    const QString& connectionString() const { return connectionString_; }
    void setRecordSource(const QString& sql) { recordSource_ = sql; }
    const QString& recordSource() const { return recordSource_; }

    // Runs the record source; false with the failure's description in *error, rows emptied.
    bool Refresh(QString* error);
    // Empties connection text, record source and rows.
    void Clear();

    int recordCount() const { return int(values_.size()); }
    const QStringList& fieldNames() const { return fieldNames_; }
    // A field's value (a null QVariant for NULL) and its text as a list shows it.
    QVariant value(int record, int field) const;
    QString text(int record, int field) const;
    const QVector<QStringList>& texts() const { return texts_; }

private:
    QString connectionString_;
    QString recordSource_;
    QStringList fieldNames_;
    QVector<QVector<QVariant>> values_;
    QVector<QStringList> texts_;
};

} // namespace qv
