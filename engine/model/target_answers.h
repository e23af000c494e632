// How the system's answers about services, scheduled tasks, app packages, firewall rules and
// hibernation become a target's state. Portable: engine/windows/reads/target_reads.h asks the system and
// hands the raw answers here, so every decision is tested without Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/target.h"

namespace vorlisk {

// The status codes the decisions tell apart, as winerror.h numbers them.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr std::uint32_t kHresultFileNotFound = 0x80070002;  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
inline constexpr std::uint32_t kHresultPathNotFound = 0x80070003;  // HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)

// A service's configuration as the service control manager gave it.
struct ServiceAnswer {
    std::uint32_t error = 0;          // the first failing call's error; 0 when the configuration was read
    std::uint32_t startType = 0;      // dwStartType: 0 boot, 1 system, 2 auto, 3 demand, 4 disabled
    std::optional<bool> delayedAuto;  // fDelayedAutostart; nothing when that query failed
};
// boot, system, auto, delayed-auto, demand, disabled; a service that does not exist is n/a.
TargetState ServiceStartState(const ServiceAnswer& answer);

// The folder ("\" or "\A\B") and the name of a task path as schtasks /TN spells it.
struct TaskLocation {
    std::wstring folder;
    std::wstring name;

    friend bool operator==(const TaskLocation&, const TaskLocation&) = default;
};
TaskLocation SplitTaskPath(const std::wstring& taskPath);

// A task's enabled flag as the Task Scheduler gave it, or the step that failed and its HRESULT.
struct TaskAnswer {
    enum class Step { Connect, Folder, Task, Enabled, None };  // Connect: COM, the object or Connect
    Step failed = Step::None;
    std::uint32_t result = 0;
    bool enabled = false;
};
// enabled, disabled; a folder or task that is not there is n/a.
TargetState TaskEnabledState(const TaskAnswer& answer);

// The key names of the user's package repository (package full names), or the error that kept the
// key from being opened or listed.
struct PackageAnswer {
    std::uint32_t error = 0;
    std::vector<std::wstring> keyNames;
};
// installed when a package name (the full name before its first "_") matches *pattern*, absent
// otherwise; a repository that cannot be listed, or is not there at all, is unreadable.
TargetState PackageState(const PackageAnswer& answer, const std::wstring& pattern);

// present when a rule of exactly that name is among `ruleNames`, absent when not, unreadable when
// the rules could not be listed.
TargetState RuleState(const std::optional<std::vector<std::wstring>>& ruleNames, const std::wstring& ruleName);

// on, off; unreadable when the power capabilities could not be asked.
TargetState HibernationState(std::optional<bool> hiberFilePresent);

}  // namespace vorlisk
