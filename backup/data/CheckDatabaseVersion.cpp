#include "backup/data/CheckDatabaseVersion.h"

#include "backup/data/JobDatabase.h"
#include "platform/com/Com.h"
#include "platform/com/interfaces/DbUpdate.h"

namespace qv {

namespace {

// The database layout this software expects. It changes only with the schema, not with every
// release of the program.
const char* const kSoftwareLayoutVersion = "2.2";

} // namespace

bool CheckDatabaseVersion() {
    using namespace qv::com;
    VbBool end = kVbFalse;
    try {
        QString cnStr = GetConnectionString();
        ComPtr<IDbUpdate> update;
        if (failed(CreateInstance(clsidDbUpdate(), iidDbUpdate(), update.out())) || !update)
            return false;
        QString version = QString::fromLatin1(kSoftwareLayoutVersion);
        QString path = DatabasePath();
        QString password = DatabasePassword();
        VbBool result = kVbFalse;
        // Its result is always true; only the end flag matters, unless the call itself failed.
        if (failed(update->UpdateDatabase(cnStr, version, path, password, 0, &end, &result)))
            return false;
    } catch (...) {
        // Whatever goes wrong here, start-up goes on with the database as it is.
        return false;
    }
    return fromVb(end);
}

} // namespace qv
