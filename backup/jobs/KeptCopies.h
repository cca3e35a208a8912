#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// Bounds how many stamped copies a job keeps ("保留份数").
//
// A stamped copy is a file in the target's folder whose name the stamp rule makes from the
// target's file name: the stamp "yyyy-M-d H_mm_ss" goes before the name's last "." when that dot
// is not its first character, otherwise at its end (data.mdb -> data2009-3-15 14_07_09.mdb,
// notes -> notes2009-3-15 14_07_09, .bashrc -> .bashrc2009-3-15 14_07_09). Copies are ordered by
// the moment read from the stamp; file times and name order mean nothing (the stamp is not
// zero-padded, and a backup carries its source's time).
class KeptCopies {
public:
    // The stamp's moment when `fileName` is a stamped copy of `targetName` (both file names
    // without folder); nothing for any other name, or for a stamp that is no valid moment.
    static std::optional<QDateTime> stampOf(const QString& fileName, const QString& targetName);

    // The names among `fileNames` to delete so that `keep` stamped copies of `targetName` stay:
    // the oldest beyond that number. `written` (the copy just made) always stays and counts as
    // kept. keep <= 0 keeps everything.
    static QStringList excess(const QStringList& fileNames, const QString& targetName, int keep,
                              const QString& written = QString());

    // Applies the rule to the folder of `target` (a job's 备份路径): deletes the excess copies
    // (regular files only) and returns their paths. `writtenPath` is the copy just made.
    // Files that cannot be deleted are left and listed in *failed.
    static QStringList apply(const QString& target, int keep, const QString& writtenPath,
                             QStringList* failed = nullptr);
};

} // namespace qv
