#pragma once

#include "platform/com/interfaces/DbUpdate.h"

#include <QString>
#include <QStringList>

namespace qv::test {

// Korrinth in the program folder and job databases made from the shipped schema, for tests that
// reach the library the way the program does: registered into a PrivateRegistry, then created
// through the runtime.
class KorrinthFixture {
public:
    static constexpr const char* kPassword = "3846";

    // libKorrinth.so in the program folder.
    static QString korrinthPath();

    // A new dbUpdate object through the runtime; null (and a failed test) when it cannot be made.
    static qv::com::IDbUpdate* createDbUpdate();

    // A job database of layout 2.1 without version table, holding a few jobs.
    static void createDatabase(const QString& path, const QString& password = kPassword);
    static QString connectionText(const QString& path, const QString& password = kPassword);

    enum class Stored { NoTable, EmptyTable, NullValue, Text };
    // Sets up the version table as a database of some layout would hold it.
    static void setStoredVersion(const QString& path, Stored stored,
                                 const QString& text = QString(),
                                 const QString& password = kPassword);
    // The version table's values in row order; "<no table>" when it is missing.
    static QStringList versionRows(const QString& path, const QString& password = kPassword);
    // Every row of the job and system tables, rendered, for before/after comparisons.
    static QStringList userRows(const QString& path, const QString& password = kPassword);
    // Whether Table_System.密码 accepts the empty text.
    static bool acceptsEmptyPassword(const QString& path, const QString& password = kPassword);
    // Whether the file opens under the password and can be read.
    static bool opensWith(const QString& path, const QString& password);
};

} // namespace qv::test
