// Who a step acts for: the machine, or the signed-in user. Administrators deploy the two parts
// apart (the machine part as SYSTEM, the user part as each user), so every step carries its scope
// as data, set where the catalogue builds it. Portable.
#pragma once

#include <optional>
#include <vector>

#include "engine/model/target.h"

namespace vorlisk {

enum class Scope {
    Machine,  // HKLM, services, tasks, firewall rules, the hosts file, hibernation
    User,     // HKCU and HKCR, the user's app packages, folders and files, processes, the shell
};

const wchar_t* ScopeName(Scope scope);  // machine, user

Scope ScopeOfRoot(RegistryRoot root);
// App packages are removed for the signed-in user; every other kind but HKCU values is the machine's.
Scope ScopeOfTarget(const Target& target);
// Stopping a service acts on the machine; deleting the user's folders, files, classes keys or
// OneDrive acts for the user.
Scope ScopeOfEffect(const CommandEffect& effect);

struct TweakAction;  // engine/model/tweak.h
struct Tweak;
using ActionList = std::vector<TweakAction>;

// Whether the list holds a step of `scope`, in either branch of a condition.
bool HasStepIn(const ActionList& list, Scope scope);
// Whether the tweak has a step of `scope` in its apply or undo list: it then has a part there.
bool HoldsStepIn(const Tweak& tweak, Scope scope);
// The list's part in `scope`: its steps of that scope, in order, inside their groups; every
// condition stays (its query is asked in each part of the tweak), with its branches cut alike.
ActionList InScope(const ActionList& list, Scope scope);

}  // namespace vorlisk
