// The parts of the reads in target_reads.h that tests drive with stand-ins: what Wine cannot carry
// (the firewall's rule list, a missing or broken power library). Windows builds only.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/model/target.h"

namespace vorlisk {

// The names of the rules an enumerator of the firewall's rules yields; nothing when the walk fails
// or yields something that is not a rule with a readable name.
std::optional<std::vector<std::wstring>> RuleNames(IEnumVARIANT& rules);

// Hibernation through GetPwrCapabilities of the library at `libraryPath` (a full path).
TargetState ReadHibernation(const std::wstring& libraryPath);

}  // namespace vorlisk
