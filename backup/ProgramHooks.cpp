#include "backup/ProgramHooks.h"

#include "backup/data/CheckDatabaseVersion.h"
#include "backup/data/JobDataFolder.h"
#include "backup/data/JobDatabase.h"
#include "backup/jobs/BackupQueue.h"
#include "backup/registry/ProductInfo.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_About.h"
#include "backup/ui/frm_Add.h"
#include "backup/ui/frm_Enter.h"
#include "backup/ui/frm_Main.h"
#include "backup/ui/frm_pwdModify.h"

namespace qv {

TrayHooks ProgramHooks() {
    TrayHooks hooks;
    hooks.programFolder = ProgramFolder();
    hooks.databasePath = [] {
        GetConnectionString();
        return DatabasePath();
    };
    hooks.getConnectionString = [] {
        // An installed program's user gets a database of their own, copied from the shipped one.
        SeedJobDatabase(ProgramFolder());
        GetConnectionString();
    };
    hooks.compactJobDatabase = [] { CompactJobDatabase(DatabasePath(), DatabasePassword()); };
    hooks.checkDatabaseVersion = [] { return CheckDatabaseVersion(); };
    hooks.writeProductInfo = [] { WriteProductInfo(); };
    hooks.loadMainHidden = [] {
        // Hiding loads the window first when needed: its load reads the job list and starts
        // the scheduler, and nothing is shown.
        auto* main = qobject_cast<frm_Main*>(FindWindow(QStringLiteral("frm_Main")));
        const bool loaded = main == nullptr;
        if (!main)
            main = new frm_Main;
        main->hide();
        // Scheduling begins here: what was missed while the program was not running runs now.
        if (loaded)
            main->RunCatchUp();
    };
    hooks.backupQueue = []() -> BackupQueue* {
        auto* main = qobject_cast<frm_Main*>(FindWindow(QStringLiteral("frm_Main")));
        return main ? &main->backupQueue() : nullptr;
    };
    hooks.mainWindow = [] { return FindWindow(QStringLiteral("frm_Main")); };
    hooks.showAbout = [] { frm_About::ShowModal(nullptr); };
    hooks.showLogin = [] { frm_Enter::ShowLogin(); };
    hooks.showPasswordChange = [] { frm_pwdModify::ShowModal(nullptr); };
    // The scheduler's wrap value is left as it is, as the menu entry always did.
    hooks.showAddJob = [] { frm_Add::ShowModal(nullptr); };
    return hooks;
}

} // namespace qv
