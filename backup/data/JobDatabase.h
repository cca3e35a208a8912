#pragma once

#include <QString>

namespace qv {

// Where the job database lives and how it is reached.
//
// The database is "QvBackupDatabase.mdb" in the program folder (the folder of the executable),
// protected by the fixed password "3846"; when the user may not write the program folder (an
// installed program), in the user's data folder instead (JobDataFolder.h).

// Builds the connection text and sets DatabasePath() and DatabasePassword() afresh.
// Every database user calls it right before use; it cannot fail.
QString GetConnectionString();
// The program-wide texts written by GetConnectionString (empty before its first call).
const QString& DatabasePath();
const QString& DatabasePassword();

// The program folder: the executable's folder, unless one was set (tests use a temporary one).
QString ProgramFolder();
// Sets the program folder; an empty text returns to the executable's folder.
void SetProgramFolder(const QString& folder);

// Start-up compaction through "tempData.mdb" in the database's folder. The compacted copy keeps
// the database's mode and owner and replaces it in one rename, so the database file is never
// missing. Copies left by an interrupted compaction or password change are removed when the
// database opens under its password. Failures (missing file, a leftover tempData.mdb beside a
// database that does not open, file in use, wrong password, no right to write) are shown with
// their description, the critical icon, OK and the title "Quorvel"; the caller goes on.
void CompactJobDatabase(const QString& path, const QString& password);

// Creates a fresh job database from the shipped schema file (tests and tools).
// Throws qv::jet::JetError.
void CreateJobDatabase(const QString& path, const QString& password, const QString& schemaFile);

} // namespace qv
