/*
 * Shuts the machine down or restarts it through ExitWindowsEx.
 */
#include "engine/windows/system/system_actions.h"

namespace vorlisk {

bool ExitWindows(unsigned flags) { return ExitWindowsEx(flags, 0) != FALSE; }

}  // namespace vorlisk
