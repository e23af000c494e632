/*
 * Binds the abstract System and MachineReads interfaces to this machine's free functions. One
 * template, WindowsReadsOf, supplies the read members to either base class. The read-only object
 * and the full seam therefore share the same read code. WindowsSystem adds the registry, command,
 * process and hosts-file actions on top. The two factories return new objects that the caller
 * owns.
 */
#include "engine/windows/system/windows_system.h"

#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/reads/prior_reads.h"
#include "engine/windows/reads/target_reads.h"
#include "engine/windows/system/commands.h"
#include "engine/windows/system/firewall_rules.h"
#include "engine/windows/system/hosts_file.h"
#include "engine/windows/system/processes.h"
#include "engine/windows/system/registry.h"

namespace vorlisk {

namespace {

// This machine's reads, over either base: the reads alone, or the whole seam.
template <typename Base>
class WindowsReadsOf : public Base {
public:
    bool KeyExists(const std::wstring& hkcuPath) override { return HkcuKeyExists(hkcuPath); }
    // The vorlisk:: prefix is needed because the member of the same name hides the free function
    // inside the class. Unqualified, the call would recurse.
    std::wstring FindRunningImagePath(const std::wstring& mask) override { return vorlisk::FindRunningImagePath(mask); }
    bool Is64BitOs() override { return vorlisk::Is64BitOs(); }
    std::wstring GetWindowsDir() override { return vorlisk::GetWindowsDir(); }
    TargetState ReadTarget(const Target& target) override { return vorlisk::ReadTarget(target); }

    // The journal's reads.
    std::optional<std::wstring> DeepestExistingKey(RegistryRoot root, const std::wstring& path) override {
        return vorlisk::DeepestExistingKey(root, path);
    }
    ServiceDetails ReadServiceDetails(const std::wstring& service) override {
        return vorlisk::ReadServiceDetails(service);
    }
    std::optional<std::vector<FirewallRuleRecord>> ReadRules(const std::wstring& name) override {
        // COM stays set up for the whole read and is released after ReadFirewallRules returns. If
        // COM cannot be used, the read gives nullopt.
        const ComScope com;  // outlives every COM pointer of the walk
        if (!com.Usable()) return std::nullopt;
        return ReadFirewallRules(name);
    }
    std::optional<std::string> ReadHostsFile(bool& missing) override { return vorlisk::ReadHostsFile(missing); }
};

// The full seam: the reads from the template, plus every action that changes the machine.
class WindowsSystem : public WindowsReadsOf<System> {
public:
    bool SetDword(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                  std::int32_t value) override {
        return WriteRegDword(root, path, name, value);
    }
    bool SetString(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                   const std::wstring& text) override {
        return WriteRegString(root, path, name, text);
    }
    bool DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name) override {
        // A value or key that is not there is already in the wanted state.
        return DeleteRegValue(root, path, name) != DeleteResult::Refused;
    }
    // Callers choose the account that runs the command through `runAs`.
    bool RunHidden(const std::wstring& commandLine, RunAs runAs) override {
        return RunHiddenCommand(commandLine, runAs);
    }
    void Pause(std::uint32_t milliseconds) override { PauseMilliseconds(milliseconds); }
    void KillProcessByName(const std::wstring& imageName) override { vorlisk::KillProcessByName(imageName); }
    bool AddHostsBlock() override { return vorlisk::AddHostsBlock(); }
    bool RemoveHostsBlock() override { return vorlisk::RemoveHostsBlock(); }
};

}  // namespace

std::unique_ptr<System> MakeWindowsSystem() { return std::make_unique<WindowsSystem>(); }

// The object has only the read members, so its holder cannot change the machine through it.
std::unique_ptr<MachineReads> MakeWindowsReads() { return std::make_unique<WindowsReadsOf<MachineReads>>(); }

}  // namespace vorlisk
