// Read-only queries of the machine's targets, one per kind. Each asks for no more access than
// reading needs, creates nothing and starts no program. Windows builds only.
#pragma once

#include <optional>
#include <string>

#include "engine/model/target.h"

namespace vorlisk {

// A registry value, whole whatever its size (KEY_QUERY_VALUE); a missing key or value is absent.
TargetState ReadRegistryValue(RegistryRoot root, const std::wstring& path, const std::wstring& name);
// The hosts file's bytes, read as the steps read them; nullopt when they cannot be read, with
// `missing` set when the file is simply not there.
std::optional<std::string> ReadHostsFile(bool& missing);
// "present" or "absent"; a missing hosts file is absent, any other read failure unreadable.
TargetState ReadHostsBlock();
// boot, system, auto, delayed-auto, demand, disabled; a service that does not exist is n/a.
TargetState ReadServiceStart(const std::wstring& service);
// enabled, disabled; a task that does not exist is n/a.
TargetState ReadTaskEnabled(const std::wstring& taskPath);
// installed, absent: whether a package whose name matches *pattern* is installed for the user.
TargetState ReadPackage(const std::wstring& pattern);
// present, absent: whether a firewall rule of that name exists.
TargetState ReadFirewallRule(const std::wstring& ruleName);
// on, off.
TargetState ReadHibernation();

// Dispatches on the target's kind.
TargetState ReadTarget(const Target& target);

}  // namespace vorlisk
