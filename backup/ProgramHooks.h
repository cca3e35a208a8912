#pragma once

#include "backup/tray/TrayHooks.h"

namespace qv {

// The tray host's start-up steps and menu commands, bound to the program's real parts.
TrayHooks ProgramHooks();

} // namespace qv
