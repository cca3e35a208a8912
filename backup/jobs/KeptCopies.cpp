/*
 * Finds stamped copies of a backup target by name, orders them by the moment in their stamp and
 * deletes the oldest beyond a kept count. stampOf parses one name. excess picks names from a
 * listing without touching the disk. apply lists the target's folder, calls excess and removes
 * what it returns.
 */
#include "backup/jobs/KeptCopies.h"

#include "backup/jobs/TargetPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace qv {

namespace {

// yyyy-M-d H_mm_ss: month, day and hour without leading zero, as the stamp writes them.
const QRegularExpression& stampPattern() {
    // Built once on first use and shared by every call.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-([1-9]|1[0-2])-([1-9]|[12]\\d|3[01]) "
                       "(\\d|1\\d|2[0-3])_([0-5]\\d)_([0-5]\\d)$"));
    return pattern;
}

} // namespace

std::optional<QDateTime> KeptCopies::stampOf(const QString& fileName, const QString& targetName) {
    const QString target = TrimSpaces(targetName);
    if (target.isEmpty())
        return std::nullopt;
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not split, so .bashrc keeps an empty extension; log.txt splits into
    // log and .txt.
    const QString stem = dot > 0 ? target.left(dot) : target;
    const QString extension = dot > 0 ? target.mid(dot) : QString();
    // At least one character must sit between stem and extension, which also rules out the
    // target's own name.
    if (fileName.size() <= stem.size() + extension.size() || !fileName.startsWith(stem) ||
        !fileName.endsWith(extension))
        return std::nullopt;
    const QString stamp =
        fileName.mid(stem.size(), fileName.size() - stem.size() - extension.size());
    const QRegularExpressionMatch m = stampPattern().match(stamp);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern accepts day 31 in any month; QDate rejects 2010-2-30 here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The stamp is local time; compared among themselves, no zone is needed.
    return QDateTime(date, time, Qt::UTC);
}

QStringList KeptCopies::excess(const QStringList& fileNames, const QString& targetName, int keep,
                               const QString& written) {
    if (keep <= 0)
        return {};
    std::vector<std::pair<QDateTime, QString>> copies;
    bool writtenIsCopy = false;
    for (const QString& name : fileNames) {
        // The written copy is never a candidate; it takes a place only when it is itself a stamped
        // copy.
        if (!written.isEmpty() && name == written) {
            writtenIsCopy = writtenIsCopy || stampOf(name, targetName).has_value();
            continue;
        }
        if (const auto moment = stampOf(name, targetName))
            copies.emplace_back(*moment, name);
    }
    // Newest first; the copy just written takes one of the places.
    std::sort(copies.begin(), copies.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    // With keep 3, the written copy stamped and five others, places is 2 and the three oldest
    // others are returned; fewer copies than places return nothing.
    const std::size_t places = std::size_t(keep - (writtenIsCopy ? 1 : 0));
    QStringList doomed;
    for (std::size_t i = places; i < copies.size(); ++i)
        doomed << copies[i].second;
    return doomed;
}

QStringList KeptCopies::apply(const QString& target, int keep, const QString& writtenPath,
                              QStringList* failed) {
    if (keep <= 0)
        return {};
    const QString trimmed = TrimSpaces(target);
    // Split on the platform's separator; a target with none is read in the current folder.
    const qsizetype cut = trimmed.lastIndexOf(QDir::separator());
    const QString folder = cut < 0 ? QStringLiteral(".") : trimmed.left(cut + 1);
    const QString name = trimmed.mid(cut + 1);
    QDir dir(folder);
    // Regular files only: no folder, no link is ever removed.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const QFileInfo written(writtenPath);
    // The written file is protected only when it lies in the same folder; otherwise no name is
    // passed.
    const bool writtenHere = !writtenPath.isEmpty() && written.absoluteDir() == dir;
    QStringList removed;
    for (const QString& doomed :
         excess(names, name, keep, writtenHere ? written.fileName() : QString())) {
        const QString path = dir.filePath(doomed);
        if (QFile::remove(path))
            removed << path;
        else if (failed)
            *failed << path;
    }
    return removed;
}

} // namespace qv
