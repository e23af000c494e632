// The restore's hands on a described machine, its own (RestoreActions) and the seam's
// (MachineActions): each action is recorded and changes the description, so that the restore's reads
// and its read-back see what it did. Chosen operations can be made to fail, or to report success
// without changing anything. Drives the restore's tests.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/journal/restore.h"
#include "engine/run/recording_system.h"

namespace vorlisk {

struct RestoreMachine {
    // Registry values, services, tasks and hibernation as they are now; others read as on an
    // untouched machine (values absent, services and tasks n/a, hibernation on).
    std::vector<KnownTarget> targets;
    // Keys that exist besides those that hold a value, each with its leading backslash.
    std::vector<std::pair<RegistryRoot, std::wstring>> keys;
    std::map<std::wstring, std::vector<FirewallRuleRecord>> rules;  // by name
    bool rulesUnreadable = false;
    std::optional<std::string> hosts;  // nothing: there is no hosts file
    bool hostsUnreadable = false;
    std::map<std::wstring, std::string> sideFiles;  // by name
    std::set<std::wstring> runningServices;
    bool runningUnreadable = false;
    // The queries, which no restore asks, answer as a 64-bit system in C:\Windows where no image
    // runs; the HKCU keys are those above.
};

class RecordingRestore : public RestoreActions, public MachineActions {
public:
    enum class Injection {
        Fail,      // the operation reports failure and changes nothing
        NoEffect,  // it reports success and changes nothing
    };

    explicit RecordingRestore(RestoreMachine machine = {});
    // Its reads refer to it: never copied, never moved.
    RecordingRestore(const RecordingRestore&) = delete;
    RecordingRestore& operator=(const RecordingRestore&) = delete;

    void Inject(const std::wstring& operation, Injection injection) { injections_[operation] = injection; }
    // The actions in order, one line each: "WriteValue HKLM \Software\X Name REG_DWORD:1".
    const std::vector<std::wstring>& Calls() const { return calls_; }
    const RestoreMachine& Machine() const { return machine_; }
    // This machine's reads, and what a restore reads: them and the side files.
    MachineReads& Reads() { return reads_; }
    RestoreReads ForRestore();
    // What a restore changes it with.
    RestoreHands Hands(JournalWriter* ownJournal = nullptr) { return {*this, *this, ownJournal}; }
    TargetState Read(const Target& target) const;
    bool HasKey(RegistryRoot root, const std::wstring& path) const;

    bool WriteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                    const RegistryData& data) override;
    KeyRemoval DeleteKeyIfEmpty(RegistryRoot root, const std::wstring& path) override;
    bool SetServiceStart(const std::wstring& service, const std::wstring& startType, std::optional<bool> delayed) override;
    bool StartServiceAgain(const std::wstring& service) override;
    bool SetTaskEnabled(const std::wstring& taskPath, bool enabled) override;
    bool RemoveRulesNotIn(const std::wstring& name, const std::vector<FirewallRuleRecord>& keep) override;
    bool SetHibernation(bool on) override;
    bool WriteHostsFile(std::string_view bytes) override;
    bool WriteSideFile(const std::wstring& name, std::string_view bytes) override;

    // The seam's actions. The machine holds no programs: commands, pauses and ended processes are
    // recorded and change nothing.
    bool SetDword(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::int32_t value) override;
    bool SetString(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                   const std::wstring& text) override;
    bool DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) override;
    bool RunHidden(const std::wstring& commandLine, RunAs runAs) override;
    void Pause(std::uint32_t milliseconds) override;
    void KillProcessByName(const std::wstring& imageName) override;
    bool AddHostsBlock() override;
    bool RemoveHostsBlock() override;

private:
    class Reader : public MachineReads {
    public:
        explicit Reader(const RecordingRestore& owner) : owner_(owner) {}
        bool KeyExists(const std::wstring& hkcuPath) override { return owner_.HasKey(RegistryRoot::HKCU, hkcuPath); }
        std::wstring FindRunningImagePath(const std::wstring&) override { return {}; }
        bool Is64BitOs() override { return true; }
        std::wstring GetWindowsDir() override { return L"C:\\Windows"; }
        TargetState ReadTarget(const Target& target) override { return owner_.Read(target); }
        std::optional<std::wstring> DeepestExistingKey(RegistryRoot root, const std::wstring& path) override;
        ServiceDetails ReadServiceDetails(const std::wstring& service) override;
        std::optional<std::vector<FirewallRuleRecord>> ReadRules(const std::wstring& name) override;
        std::optional<std::string> ReadHostsFile(bool& missing) override;

    private:
        const RecordingRestore& owner_;
    };

    // Records the call; whether it is to change the machine, and what it reports.
    struct Go {
        bool change;
        bool report;
    };
    Go Record(const wchar_t* operation, const std::wstring& args);
    // A value written with its key, recorded under `operation`.
    bool SetValue(const wchar_t* operation, RegistryRoot root, const std::wstring& path, const std::wstring& name,
                  const RegistryData& data);
    void SetState(const Target& target, TargetState state);
    bool HoldsAnything(RegistryRoot root, const std::wstring& path, bool below) const;

    RestoreMachine machine_;
    std::vector<std::wstring> calls_;
    std::map<std::wstring, Injection> injections_;
    Reader reads_{*this};
};

}  // namespace vorlisk
