#pragma once

#include <QFileDevice>
#include <QString>

namespace qv {

// Where the job database, the program's lock and the compaction file "tempData.mdb" live.
//
// A program folder this user may write (a portable folder, a build) keeps them beside the
// program. An installed program folder that the user may not write keeps them in the user's
// data folder, $XDG_DATA_HOME/Quorvel (~/.local/share/Quorvel), where the shipped database is
// copied on the first start.

// UserDataFolder() when the program folder refuses this user's files, otherwise the program
// folder (also when it cannot be looked at: the database's own open then says what is wrong).
QString JobDataFolder(const QString& programFolder);
// $XDG_DATA_HOME/Quorvel, or ~/.local/share/Quorvel when that variable is unset or relative.
QString UserDataFolder();
// JobDataFolder, made when missing: the user's folder is private to the user (0700).
QString MakeJobDataFolder(const QString& programFolder);

// When the job database lives in the user's data folder and is not there yet, copies the
// database shipped in the program folder there, private to the user (0600), in one rename so
// that a half-copied file is never taken for the database. Nothing happens for a portable
// folder or when the copy is there already. False with *error set when the copy failed (the
// start-up's compaction then reports the missing database).
bool SeedJobDatabase(const QString& programFolder, QString* error = nullptr);

// Per platform: true when the folder exists and the calling thread's effective rights do not
// allow creating files in it (no permission, a read-only file system).
bool FolderRefusesFiles(const QString& folder);
// Per platform: flushes an open file's bytes to the disk.
bool SyncToDisk(QFileDevice& file);

} // namespace qv
