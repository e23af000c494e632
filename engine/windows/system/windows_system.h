// The real seam on Windows: every action through the Win32 API, every read through
// engine/windows/reads/. Windows builds only.
#pragma once

#include <memory>

#include "engine/model/system.h"

namespace vorlisk {

// The seam bound to this machine. Its waits (RunHidden, Pause) pump the thread's messages.
std::unique_ptr<System> MakeWindowsSystem();

// This machine's reads alone, for those that never change it (status, the window's marks).
std::unique_ptr<MachineReads> MakeWindowsReads();

}  // namespace vorlisk
