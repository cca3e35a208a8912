#pragma once

#include <QString>

namespace qv {

// Whether the desktop has a program that opens files of this file's type.
bool DesktopHasHandler(const QString& file);

} // namespace qv
