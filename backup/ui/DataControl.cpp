/*
 * Runs a query through a fresh database connection on each Refresh and keeps the field names, each
 * row's values and each row's display texts in three parallel lists; value and text read them with
 * bounds checks.
 */
#include "backup/ui/DataControl.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <exception>

namespace qv {

DataControl::DataControl(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

bool DataControl::Refresh(QString* error) {
    // Emptied first so rows from an earlier refresh never mix with this one's.
    fieldNames_.clear();
    values_.clear();
    texts_.clear();
    try {
        jet::Connection connection = jet::Connection::open(connectionString_);
        jet::Cursor cursor = connection.query(recordSource_);
        const int fields = cursor.fieldCount();
        for (int f = 0; f < fields; ++f)
            fieldNames_ << cursor.fieldName(f);
        while (cursor.next()) {
            QVector<QVariant> row;
            QStringList rowTexts;
            for (int f = 0; f < fields; ++f) {
                row << cursor.value(f);
                rowTexts << cursor.text(f);
            }
            values_ << row;
            texts_ << rowTexts;
        }
        return true;
    } catch (const jet::JetError& e) {
        if (error)
            *error = e.description();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    // A failure can strike midway through the rows, so the partly filled lists are emptied again.
    fieldNames_.clear();
    values_.clear();
    texts_.clear();
    return false;
}

void DataControl::Clear() {
    connectionString_.clear();
    recordSource_.clear();
    fieldNames_.clear();
    values_.clear();
    texts_.clear();
}

QVariant DataControl::value(int record, int field) const {
    // An out-of-range record or field, including any index when nothing is loaded, gives a null
    // QVariant.
    if (record < 0 || record >= values_.size() || field < 0 || field >= values_[record].size())
        return {};
    return values_[record][field];
}

QString DataControl::text(int record, int field) const {
    if (record < 0 || record >= texts_.size() || field < 0 || field >= texts_[record].size())
        return {};
    return texts_[record][field];
}

} // namespace qv
