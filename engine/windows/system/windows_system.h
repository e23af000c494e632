// The real System on Windows: every action through the Win32 API. Windows builds only.
#pragma once

#include <memory>

#include "engine/model/system.h"

namespace vorlisk {

// The seam bound to this machine. Its waits (RunHidden, Pause) pump the thread's messages.
std::unique_ptr<System> MakeWindowsSystem();

}  // namespace vorlisk
