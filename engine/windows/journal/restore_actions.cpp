/*
 * Puts back on this machine each kind of state a journal records: registry values and keys left
 * empty, service start types, scheduled tasks, firewall rules, hibernation, the hosts file and
 * side files. Each action reports failure as false or KeyRemoval::Failed rather than throwing.
 * Small helpers turn the journal's text into what the Windows APIs take: registry paths,
 * start-type numbers, service handles and task locations. Side files go to the journal folder
 * given at construction, with that folder's descriptor.
 */
#include "engine/windows/journal/restore_actions.h"

#include <windows.h>
#include <taskschd.h>

#include <utility>

#include "engine/model/target_answers.h"
#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/registry_keys.h"
#include "engine/windows/journal/journal_folder.h"
#include "engine/windows/system/commands.h"
#include "engine/windows/system/firewall_rules.h"
#include "engine/windows/system/hosts_file.h"

namespace vorlisk {

namespace {

// The key's path is given to RegDeleteKeyExW relative to its root. For example, \Software\X
// becomes Software\X, and an empty path stays empty.
std::wstring WithoutLeadingBackslash(const std::wstring& path) {
    return !path.empty() && path.front() == L'\\' ? path.substr(1) : path;
}

// Only these exact lower-case names map to a start type. "Auto" or any other text gives nothing,
// and SetServiceStart then refuses.
std::optional<DWORD> StartTypeNumber(const std::wstring& startType) {
    if (startType == L"boot") return SERVICE_BOOT_START;
    if (startType == L"system") return SERVICE_SYSTEM_START;
    if (startType == L"auto") return SERVICE_AUTO_START;
    if (startType == L"demand") return SERVICE_DEMAND_START;
    if (startType == L"disabled") return SERVICE_DISABLED;
    return std::nullopt;
}

// Yields an empty handle when either the service manager or the service cannot be opened.
ServiceHandle OpenServiceFor(const std::wstring& service, DWORD access) {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return {};
    return ServiceHandle(OpenServiceW(manager.Get(), service.c_str(), access));
}

bool SetTask(const std::wstring& taskPath, bool enabled) {
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                service.ReceiveVoid())))
        return false;
    const Variant none;  // this computer, as the caller's own account
    if (FAILED(service->Connect(none.Get(), none.Get(), none.Get(), none.Get()))) return false;
    const TaskLocation location = SplitTaskPath(taskPath);
    const Bstr folderPath(location.folder), name(location.name);
    // A name that could not be made into a BSTR ends the attempt before any lookup.
    if (!folderPath.Get() || !name.Get()) return false;
    ComPtr<ITaskFolder> folder;
    if (FAILED(service->GetFolder(folderPath.Get(), folder.Receive()))) return false;
    ComPtr<IRegisteredTask> task;
    if (FAILED(folder->GetTask(name.Get(), task.Receive()))) return false;
    // Every step before this one returns false on failure, so a missing folder or task changes
    // nothing.
    return SUCCEEDED(task->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE));
}

class WindowsRestoreActions : public RestoreActions {
public:
    explicit WindowsRestoreActions(const JournalFolderResult& journalFolder)
        : folder_(journalFolder.folder), sddl_(JournalFileSddl(journalFolder.place)) {}

    bool WriteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                    const RegistryData& data) override {
        const RegKey key = CreateRegKey(root, path);
        // The size is passed to RegSetValueExW as a DWORD, so larger data is refused rather than
        // truncated by the cast.
        if (!key || data.bytes.size() > MAXDWORD) return false;
        // The type and the bytes exactly as read before the run, whatever they are.
        return RegSetValueExW(key.Get(), name.c_str(), 0, data.type, reinterpret_cast<const BYTE*>(data.bytes.data()),
                              static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
    }

    KeyRemoval DeleteKeyIfEmpty(RegistryRoot root, const std::wstring& path) override {
        LONG status = ERROR_SUCCESS;
        RegKey key = OpenRegKey(root, path, KEY_QUERY_VALUE, status);
        // A key already gone is not a failure: there is nothing left to remove.
        if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return KeyRemoval::Missing;
        if (!key) return KeyRemoval::Failed;
        DWORD subkeys = 0, values = 0;
        if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS)
            return KeyRemoval::Failed;
        // A key holding any value or subkey stays. Only a key left empty is removed.
        if (subkeys != 0 || values != 0) return KeyRemoval::NotEmpty;
        key.Reset();
        // RegDeleteKeyExW never deletes a key that has subkeys.
        status = RegDeleteKeyExW(RootKey(root), WithoutLeadingBackslash(path).c_str(), 0, 0);
        if (status == ERROR_SUCCESS) return KeyRemoval::Removed;
        // A key deleted by someone else between the check and the delete also counts as Missing.
        return status == ERROR_FILE_NOT_FOUND ? KeyRemoval::Missing : KeyRemoval::Failed;
    }

    bool SetServiceStart(const std::wstring& service, const std::wstring& startType, std::optional<bool> delayed) override {
        const std::optional<DWORD> type = StartTypeNumber(startType);
        if (!type) return false;
        const ServiceHandle handle = OpenServiceFor(service, SERVICE_CHANGE_CONFIG);
        // SERVICE_NO_CHANGE and the null arguments leave the service's type, error control,
        // binary, account and other settings as they are; only the start type changes.
        if (!handle || !ChangeServiceConfigW(handle.Get(), SERVICE_NO_CHANGE, *type, SERVICE_NO_CHANGE, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr))
            return false;
        // With no delayed flag recorded, the delayed-start setting is left untouched.
        if (!delayed) return true;
        SERVICE_DELAYED_AUTO_START_INFO info{*delayed ? TRUE : FALSE};
        return ChangeServiceConfig2W(handle.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &info) != FALSE;
    }

    bool StartServiceAgain(const std::wstring& service) override {
        const ServiceHandle handle = OpenServiceFor(service, SERVICE_START);
        if (!handle) return false;
        // GetLastError is read only when StartServiceW fails. A service already running counts as
        // restored, so repeating this step still succeeds.
        return StartServiceW(handle.Get(), 0, nullptr) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
    }

    bool SetTaskEnabled(const std::wstring& taskPath, bool enabled) override { return SetTask(taskPath, enabled); }

    bool RemoveRulesNotIn(const std::wstring& name, const std::vector<FirewallRuleRecord>& keep) override {
        return RemoveFirewallRulesNotIn(name, keep);
    }

    // The catalogue's own command: powercfg also keeps the hibernation file's setting in step.
    bool SetHibernation(bool on) override {
        return RunHiddenCommand(on ? L"cmd.exe /c powercfg /hibernate on" : L"cmd.exe /c powercfg /hibernate off",
                                RunAs::Program);
    }

    bool WriteHostsFile(std::string_view bytes) override { return ReplaceHostsFile(bytes); }

    bool WriteSideFile(const std::wstring& name, std::string_view bytes) override {
        // WriteNewFile refuses a file that already exists, so a side file is never overwritten.
        return WriteNewFile(folder_ + L"\\" + name, bytes, sddl_);
    }

private:
    std::wstring folder_;
    // The descriptor from JournalFileSddl; a null one lets the file inherit from its folder.
    const wchar_t* sddl_;
};

}  // namespace

std::unique_ptr<RestoreActions> MakeWindowsRestoreActions(const JournalFolderResult& journalFolder) {
    return std::make_unique<WindowsRestoreActions>(journalFolder);
}

}  // namespace vorlisk
