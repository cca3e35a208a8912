#pragma once

#include <QString>

namespace qv::ui {

// The description of a system error number (errno) for a message: Simplified Chinese for the
// causes a user meets with files and folders, the system's own text for anything else.
QString SystemErrorText(int err);

} // namespace qv::ui
