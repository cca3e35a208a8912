#include "backup/ProgramHooks.h"

#include "backup/data/CheckDatabaseVersion.h"
#include "backup/data/JobDatabase.h"
#include "backup/registry/ProductInfo.h"
#include "backup/ui/frm_About.h"

namespace qv {

TrayHooks ProgramHooks() {
    TrayHooks hooks;
    hooks.programFolder = ProgramFolder();
    hooks.getConnectionString = [] { GetConnectionString(); };
    hooks.compactJobDatabase = [] { CompactJobDatabase(DatabasePath(), DatabasePassword()); };
    hooks.checkDatabaseVersion = [] { return CheckDatabaseVersion(); };
    hooks.writeProductInfo = [] { WriteProductInfo(); };
    hooks.showAbout = [] { frm_About::ShowModal(nullptr); };
    return hooks;
}

} // namespace qv
