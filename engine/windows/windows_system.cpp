/*
 * Puts every action and read of the seam in one class over this machine's Win32 helpers. Process
 * and hosts-file calls go through the bridge namespace, so this file never declares the same names
 * as the catalogue's step builders. The factory returns a new object that the caller owns.
 */
#include "engine/windows/windows_system.h"

#include "engine/windows/commands.h"
#include "engine/windows/registry.h"
#include "engine/windows/system_actions.h"
#include "engine/windows/system_bridge.h"
#include "engine/windows/target_reads.h"

namespace vorlisk {

namespace {

class WindowsSystem : public System {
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
    bool RunHidden(const std::wstring& commandLine, RunAs runAs) override {
        return RunHiddenCommand(commandLine, runAs);
    }
    void Pause(std::uint32_t milliseconds) override { PauseMilliseconds(milliseconds); }
    // Calls go through bridge:: because the processes and hosts headers are not included here.
    void KillProcessByName(const std::wstring& imageName) override { bridge::KillProcessByName(imageName); }
    bool AddHostsBlock() override { return bridge::AddHostsBlock(); }
    bool RemoveHostsBlock() override { return bridge::RemoveHostsBlock(); }

    bool KeyExists(const std::wstring& hkcuPath) override { return HkcuKeyExists(hkcuPath); }
    std::wstring FindRunningImagePath(const std::wstring& mask) override { return bridge::FindRunningImagePath(mask); }
    // Forwards to Is64BitSystem, which avoids the name of the catalogue's condition.
    bool Is64BitOs() override { return Is64BitSystem(); }
    // The prefix is needed: unqualified, GetWindowsDir would find this member and call itself.
    std::wstring GetWindowsDir() override { return vorlisk::GetWindowsDir(); }
    TargetState ReadTarget(const Target& target) override { return vorlisk::ReadTarget(target); }
};

}  // namespace

std::unique_ptr<System> MakeWindowsSystem() { return std::make_unique<WindowsSystem>(); }

}  // namespace vorlisk
