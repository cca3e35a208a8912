#pragma once

#include <QString>
#include <QtGlobal>

namespace qv::bench {

// Writes `bytes` of random data to `path` (random, so that no layer can shortcut the copy).
bool makeSource(const QString& path, qint64 bytes);

} // namespace qv::bench
