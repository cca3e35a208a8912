/*
 * Writes a file of random bytes of a requested size in 1 MiB blocks, refilling each block with
 * fresh random words before writing it.
 */
#include "BenchSource.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

namespace qv::bench {

bool makeSource(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(block.data());
    for (qint64 written = 0; written < bytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(words, block.size() / 4);
        // Only the last block is cut short: 1.5 MiB writes one full block, then 512 KiB.
        const qint64 n = qMin<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), n) != n)
            return false;
    }
    return file.flush();
}

} // namespace qv::bench
