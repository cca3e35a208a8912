#pragma once

#include "TempFolder.h"

#include <QString>
#include <QVariant>

namespace qv::test {

// A fresh program folder holding a new job database made from the shipped schema; the program
// looks for its database there for the fixture's lifetime.
class ProgramFolder {
public:
    // Layout "2.1" as shipped (the password column refuses the empty text), or "2.2" as the
    // program runs after its start-up upgrade.
    explicit ProgramFolder(const QString& layout = QStringLiteral("2.2"));
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const { return folder_.path(); }
    QString database() const;
    const TempFolder& folder() const { return folder_; }

    // Straight to the database, bypassing the program.
    void exec(const QString& jetSql) const;
    QVariant value(const QString& jetSql) const;
    // Inserts a job and returns its 序号.
    int addJob(const QString& name, const QString& path, const QString& backupName,
               const QString& backupPath, const QString& minutes, bool overwrite) const;
    int jobCount() const;
    // The stored login password (NULL as an empty text).
    QString storedPassword() const;
    // Stores a login password; the empty text is stored as NULL, as a new database holds it.
    void setStoredPassword(const QString& password) const;

private:
    TempFolder folder_;
};

} // namespace qv::test
