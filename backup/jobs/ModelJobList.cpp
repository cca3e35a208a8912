/*
 * Adapts a table model to JobListProvider, reading display text and giving 0 rows or empty text
 * once the model is gone.
 */
#include "backup/jobs/ModelJobList.h"

#include <QAbstractItemModel>

namespace qv {

ModelJobList::ModelJobList(const QAbstractItemModel* model) : model_(model) {}

void ModelJobList::setModel(const QAbstractItemModel* model) {
    model_ = model;
}

int ModelJobList::rowCount() const {
    return model_ ? model_->rowCount() : 0;
}

QString ModelJobList::cellText(int row, int column) const {
    if (!model_)
        return {};
    const QModelIndex index = model_->index(row, column);
    // An index out of range is invalid, giving empty text.
    return index.isValid() ? model_->data(index, Qt::DisplayRole).toString() : QString();
}

} // namespace qv
