// What a step changes on the machine, and the state it wants there. Registry and hosts steps name
// their target by what they are; a command names its target as data next to it in the catalogue
// (nothing parses command lines). Portable: read through System::ReadTarget (system.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/registry_types.h"

namespace vorlisk {

enum class RegistryRoot { HKLM, HKCU };

enum class TargetKind {
    Value,        // a registry value: root, key path, value name
    Hosts,        // the hosts file's marked block
    Service,      // a service's start type, as `sc config NAME start= ...` sets it
    Task,         // a scheduled task's enabled state, as `schtasks /Change /TN ...` sets it
    Package,      // an app package for the user, by the removal's pattern (without its asterisks)
    Rule,         // a firewall rule by name
    Hibernation,  // as `powercfg /hibernate on|off` sets it
};

struct Target {
    TargetKind kind = TargetKind::Value;
    RegistryRoot root = RegistryRoot::HKLM;  // Value only
    std::wstring path;  // Value: key path with its leading backslash; Service/Task/Package/Rule: the name
    std::wstring name;  // Value: value name ("" = the key's default value)

    friend bool operator==(const Target&, const Target&) = default;
};

// The same thing on the machine: Windows compares key paths, value, service, task and rule names
// without regard to case, so the catalogue's spellings of one key are one target.
bool SameTarget(const Target& a, const Target& b);

RegistryData DwordData(std::int32_t value);
RegistryData StringData(const std::wstring& text);  // REG_SZ with its terminating NUL

// A target's state, read from the machine or wanted by a step.
struct TargetState {
    enum class Kind {
        Known,          // `word` or `value` holds it
        Unreadable,     // access or API failure: "?"
        NotApplicable,  // the thing does not exist on this machine (a service or task not installed)
    };
    Kind kind = Kind::Known;
    // Values: present with `value`, or absent. Other kinds: one word, e.g. "present", "absent",
    // "disabled", "demand", "enabled", "installed", "on", "off".
    std::optional<RegistryData> value;
    std::wstring word;

    friend bool operator==(const TargetState&, const TargetState&) = default;
};

TargetState Word(std::wstring word);            // Known, with that word
TargetState ValueState(RegistryData data);      // Known, a present value
TargetState Absent();                           // Known, "absent" (a value, block, package or rule)
TargetState Unreadable();
TargetState NotApplicable();

// How `status --steps` spells a state: REG_DWORD:1, REG_SZ:text, REG_<TYPE>:hex, absent, present,
// the word, ? (unreadable), n/a.
std::wstring Spell(const TargetState& state);
const wchar_t* KindName(TargetKind kind);  // value, hosts, service, task, package, rule, hibernation

// The result of comparing what is there with what is wanted.
enum class TargetResult { Yes, No, Unreadable, NotApplicable };
const wchar_t* ResultName(TargetResult result);  // yes, no, unreadable, n/a

// A value of another type than the one wanted answers no; string data compares without its
// trailing NULs, other data byte for byte.
TargetResult Compare(const TargetState& current, const TargetState& wanted);

// A step's target with its wanted state, as declared next to a command in the catalogue.
struct TargetChange {
    Target target;
    TargetState wanted;
};

// Declarations for the catalogue's commands.
TargetChange ServiceStart(std::wstring service, std::wstring startType);  // boot ... disabled
TargetChange TaskEnabled(std::wstring taskPath, bool enabled);
TargetChange PackageRemoved(std::wstring pattern);
TargetChange RuleExists(std::wstring ruleName, bool present);
TargetChange HibernationOn(bool on);

// What a command does beyond its target, declared next to it in the catalogue for the run's
// journal: a service it stops (the journal notes whether it was running), or something it removes
// for good, which no restore can bring back.
struct CommandEffect {
    enum class Kind {
        StopsService,        // path: the service
        DeletesFolder,       // path: the folder, as the command names it (%VARIABLES% unexpanded)
        DeletesFiles,        // path: the files, a mask at its end
        DeletesClassesKey,   // path: the key below HKEY_CLASSES_ROOT, with its leading backslash
        UninstallsOneDrive,  // path: the setup program that removes it
    };
    Kind kind = Kind::StopsService;
    std::wstring path;

    friend bool operator==(const CommandEffect&, const CommandEffect&) = default;
};

CommandEffect StopsService(std::wstring service);
CommandEffect DeletesFolder(std::wstring folder);
CommandEffect DeletesFiles(std::wstring mask);
CommandEffect DeletesClassesKey(std::wstring path);
CommandEffect UninstallsOneDrive(std::wstring setupProgram);

// One firewall rule of a name, as the journal records it.
struct FirewallRuleRecord {
    std::wstring direction;  // in, out
    std::wstring action;     // allow, block
    std::wstring program;    // empty: any program
    bool enabled = false;

    friend bool operator==(const FirewallRuleRecord&, const FirewallRuleRecord&) = default;
};

}  // namespace vorlisk
