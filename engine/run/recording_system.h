// A System that changes nothing: it records every call in order and answers the queries from a
// described machine. It drives `vorlisk-cli plan` and the engine's tests.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/system.h"

namespace vorlisk {

// A target's state on the described machine.
struct KnownTarget {
    Target target;
    TargetState state;
};

// The target's state among those listed: as listed, or else as on a machine nothing has touched.
TargetState DescribedState(const std::vector<KnownTarget>& targets, const Target& target);

// `path` is the registry key `key` or lies below it, ASCII case ignored as Windows ignores it.
bool AtOrBelowKey(const std::wstring& path, const std::wstring& key);

struct DescribedMachine {
    bool is64BitOs = true;
    std::wstring windowsDir = L"C:\\Windows";
    std::vector<std::wstring> runningImages;     // matched as given, first match wins
    std::vector<std::wstring> existingHkcuKeys;  // paths with their leading backslash
    // Targets not listed are as on a machine that nothing has touched: registry values, the hosts
    // block, firewall rules and packages absent; services and tasks not installed (n/a);
    // hibernation on.
    std::vector<KnownTarget> targets;
    // What only a run's journal reads, never a plan. Keys that exist besides those of the listed
    // HKCU keys and present values; services' details by name; firewall rules by name (others: none);
    // the hosts file's bytes (nothing: there is no hosts file).
    std::vector<std::pair<RegistryRoot, std::wstring>> existingKeys;
    std::map<std::wstring, ServiceDetails> services;
    std::map<std::wstring, std::vector<FirewallRuleRecord>> rules;
    std::optional<std::string> hostsFile;
};

struct RecordedCall {
    std::wstring tweak;       // the box whose step made the call
    std::wstring operation;   // "SetDword", "KeyExists", ...
    std::vector<std::wstring> args;
    // A query's answer on the described machine: "yes" or "no", a path or folder ("" for none).
    // Not part of the plan line: a plan lists what a run asks, not what one machine answers.
    std::wstring answer;

    // The plan line: tweak, operation and arguments separated by one TAB.
    std::wstring Line() const;
};

class RecordingSystem : public System {
public:
    enum class Injection { Fail, Throw };

    explicit RecordingSystem(DescribedMachine machine = {});

    void SetCurrentTweak(std::wstring control) { current_ = std::move(control); }
    // Makes the call with this 0-based index report failure, or raise an ActionError.
    void Inject(std::size_t callIndex, Injection injection) { injections_[callIndex] = injection; }
    const std::vector<RecordedCall>& Calls() const { return calls_; }

    bool SetDword(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                  std::int32_t value) override;
    bool SetString(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                   const std::wstring& text) override;
    bool DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) override;
    bool RunHidden(const std::wstring& commandLine, RunAs runAs) override;
    void Pause(std::uint32_t milliseconds) override;
    void KillProcessByName(const std::wstring& imageName) override;
    bool AddHostsBlock() override;
    bool RemoveHostsBlock() override;
    bool KeyExists(const std::wstring& hkcuPath) override;
    std::wstring FindRunningImagePath(const std::wstring& mask) override;
    bool Is64BitOs() override;
    std::wstring GetWindowsDir() override;
    // Answered from the machine; not recorded: a plan lists what a run does, and a run reads nothing.
    TargetState ReadTarget(const Target& target) override;
    // The journal's reads, answered from the machine and not recorded either.
    std::optional<std::wstring> DeepestExistingKey(RegistryRoot root, const std::wstring& path) override;
    ServiceDetails ReadServiceDetails(const std::wstring& service) override;
    std::optional<std::vector<FirewallRuleRecord>> ReadRules(const std::wstring& name) override;
    std::optional<std::string> ReadHostsFile(bool& missing) override;

private:
    // Records the call; false when a failure was injected for it (throws for an injected error).
    bool Record(const wchar_t* operation, std::vector<std::wstring> args);

    DescribedMachine machine_;
    std::wstring current_;
    std::vector<RecordedCall> calls_;
    std::map<std::size_t, Injection> injections_;
};

}  // namespace vorlisk
