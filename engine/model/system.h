// The one seam between the engine and the operating system: the machine's reads (MachineReads) and
// its actions (MachineActions), a run's System the two together. The Windows build implements it
// with the real calls (engine/windows/); RecordingSystem (recording_system.h) describes a machine.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/model/tweak.h"

namespace vorlisk {

// An error that a step raises rather than reports, e.g. "Failed to set data for 'X'".
// Inside a Guarded group it is dropped; elsewhere it ends the run.
class ActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A service beyond its start type, as a run's journal records it; nothing where it cannot be asked.
struct ServiceDetails {
    std::optional<bool> delayedStart;  // the delayed-start flag, kept whatever the start type
    std::optional<bool> running;       // neither stopped nor stopping
};

// What the engine asks of the machine without changing it: the queries of conditions and texts,
// a target's state, and what a run's journal reads. Whoever only reads holds this alone.
class MachineReads {
public:
    virtual ~MachineReads() = default;

    // Queries: asked each time a step reaches them, never cached.
    virtual bool KeyExists(const std::wstring& hkcuPath) = 0;
    virtual std::wstring FindRunningImagePath(const std::wstring& mask) = 0;
    virtual bool Is64BitOs() = 0;
    virtual std::wstring GetWindowsDir() = 0;

    // Reads a target's current state; changes nothing, creates nothing, starts no program, and
    // asks for no more access than reading needs.
    virtual TargetState ReadTarget(const Target& target) = 0;

    // What the run's journal reads besides ReadTarget, read-only as it is. A system that cannot
    // answer them says so (nothing); the journal then records the prior state as unreadable.
    // The deepest level of `path` that exists below the root ("" when not even its first key does).
    virtual std::optional<std::wstring> DeepestExistingKey(RegistryRoot, const std::wstring&) { return std::nullopt; }
    virtual ServiceDetails ReadServiceDetails(const std::wstring&) { return {}; }
    // Every firewall rule of exactly that name.
    virtual std::optional<std::vector<FirewallRuleRecord>> ReadRules(const std::wstring&) { return std::nullopt; }
    // The hosts file's bytes; `missing` when there is none.
    virtual std::optional<std::string> ReadHostsFile(bool& missing) {
        missing = false;
        return std::nullopt;
    }
};

// The steps' changes to the machine. Every action answers whether it took effect: false means the
// step failed in a way the user must hear of (a key neither opened nor created, a command line that
// could not start, a hosts file that could not be read or written). A missing value on delete or a
// command's own exit code is no failure.
class MachineActions {
public:
    virtual ~MachineActions() = default;

    virtual bool SetDword(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                          std::int32_t value) = 0;
    virtual bool SetString(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                           const std::wstring& text) = 0;
    virtual bool DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) = 0;
    virtual bool RunHidden(const std::wstring& commandLine, RunAs runAs) = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
    virtual void KillProcessByName(const std::wstring& imageName) = 0;
    virtual bool AddHostsBlock() = 0;
    virtual bool RemoveHostsBlock() = 0;
};

// One machine's reads and actions: what a run walks its steps on.
class System : public MachineReads, public MachineActions {};

}  // namespace vorlisk
