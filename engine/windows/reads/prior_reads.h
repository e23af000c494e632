// What a run's journal reads of the machine besides the targets' states: how much of a key path
// exists, and a service's delayed-start flag and whether it runs. Read-only, with no more access
// than reading needs. Windows builds only.
#pragma once

#include <optional>
#include <string>

#include "engine/model/system.h"

namespace vorlisk {

// The deepest level of `path` below `root` that exists ("" when not even its first key does), in
// the process's own registry view; nothing when a level cannot be asked.
std::optional<std::wstring> DeepestExistingKey(RegistryRoot root, const std::wstring& path);

// A service that is not there, or cannot be asked, answers nothing.
ServiceDetails ReadServiceDetails(const std::wstring& service);

}  // namespace vorlisk
