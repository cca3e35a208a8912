#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace qv {

// Called after each block with the bytes copied so far and the source's length.
using CopyProgress = std::function<void(qint64 copied, qint64 total)>;

// Copies the file `source` to `target` so that `target` is either the old file, untouched, or a
// complete copy: the bytes go into a temporary file in the target's folder (owner-only, locked
// while it is written), which is flushed to disk and then renamed over the target. On failure the
// temporary file is removed and *error (when given) holds a description naming the path and the
// reason (a full disk says how much room the copy needs beside the old backup).
// The copy gets the source's permission bits, narrowed by those of the backup it replaces, and
// the source's times; as root also its owner and group. Temporary files that killed copies left
// in the target's folder are removed first; files that a running copy holds are not.
// The source is read to the end of its data (a pseudo-file that reports length 0 still yields
// its bytes). A source whose size or times move during the copy is copied again, a few times at
// most, then the copy fails. Refuses a source that is not a regular file, a target that is a
// folder, and a source and target that are the same file (also through a link). Memory use does
// not depend on the file's size. Implemented per platform.
// `cancel`, when given, is read between blocks: once it is true the copy stops there, fails with
// CopyCancelledText() and leaves the old target and no temporary file, like any failure.
bool AtomicCopy(const QString& source, const QString& target, const CopyProgress& progress,
                QString* error, const std::atomic_bool* cancel = nullptr);

// The description of a copy stopped through its cancel flag.
QString CopyCancelledText(const QString& target);

} // namespace qv
