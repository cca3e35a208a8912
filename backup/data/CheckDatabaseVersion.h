#pragma once

namespace qv {

// Start-up layout check: hands the job database to the upgrade component, which upgrades an
// older layout and warns about a newer one. True when the database is newer than this software
// and the program must end at once. A component that is missing, unregistered or failing is
// passed over silently (false).
bool CheckDatabaseVersion();

} // namespace qv
