#include "backup/data/CheckDatabaseVersion.h"

#include "backup/data/JobDatabase.h"
#include "platform/com/Com.h"
#include "platform/com/interfaces/DbUpdate.h"

namespace qv {

namespace {

// The layout this software expects: the program's major.minor version.
QString softwareLayoutVersion() {
    return QStringLiteral(QV_VERSION).section(QLatin1Char('.'), 0, 1);
}

} // namespace

bool CheckDatabaseVersion() {
    using namespace qv::com;
    VbBool end = kVbFalse;
    try {
        QString cnStr = GetConnectionString();
        ComPtr<IDbUpdate> update;
        if (failed(CreateInstance(clsidDbUpdate(), iidDbUpdate(), update.out())) || !update)
            return false;
        QString version = softwareLayoutVersion();
        QString path = DatabasePath();
        QString password = DatabasePassword();
        VbBool result = kVbFalse;
        // Its result is always true; only the end flag matters.
        update->UpdateDatabase(cnStr, version, path, password, 0, &end, &result);
    } catch (...) {
        // Whatever goes wrong here, start-up goes on with the database as it is.
        return false;
    }
    return fromVb(end);
}

} // namespace qv
