// Opening and creating a key below HKLM or HKCU: what the registry's writes, reads and restores
// share. Windows builds only.
#pragma once

#include <windows.h>

#include <string>

#include "engine/model/target.h"
#include "engine/windows/base/handle.h"

namespace vorlisk {

// `path` below `root` in the process's own registry view; `path` may carry one leading backslash.
// Opened (or created, with every missing key along the path) with full access; empty when neither.
RegKey CreateRegKey(RegistryRoot root, const std::wstring& path);
// Without creation, with `access`; `status` is the system's (ERROR_SUCCESS when open).
RegKey OpenRegKey(RegistryRoot root, const std::wstring& path, REGSAM access, LONG& status);

HKEY RootKey(RegistryRoot root);

}  // namespace vorlisk
