/*
 * Stores the kind and the description; what() yields the same description in UTF-8.
 */
#include "platform/jet/JetError.h"

namespace qv::jet {

JetError::JetError(Kind kind, const QString& description)
    : std::runtime_error(description.toStdString()), kind_(kind), description_(description) {}

} // namespace qv::jet
