/*
 * Exception type that keeps the shown description beside the standard message text.
 */
#include "backup/data/DataError.h"

namespace qv {

DataError::DataError(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

} // namespace qv
