#pragma once

#include "backup/jobs/JobListProvider.h"

#include <QPointer>

class QAbstractItemModel;

namespace qv {

// The job list as a table model shows it (model row k is grid row k + 1, columns in table order):
// lets the main window hand its grid's model to the scheduler. Cells are read as display text,
// which must be the list's texts (覆盖方式 "True" for yes). A model that goes away reads as an
// empty list.
class ModelJobList : public JobListProvider {
public:
    explicit ModelJobList(const QAbstractItemModel* model = nullptr);
    void setModel(const QAbstractItemModel* model);
    int rowCount() const override;
    QString cellText(int row, int column) const override;

private:
    QPointer<const QAbstractItemModel> model_;
};

} // namespace qv
