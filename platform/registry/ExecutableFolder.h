#pragma once

#include <QString>

namespace qv::registry {

// The folder of the running executable, also before (or without) a QCoreApplication.
QString executableFolder();

} // namespace qv::registry
