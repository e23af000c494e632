/*
 * Creates system restore points and reads and writes machine-wide registry values, and sets up the
 * COM security the restore service needs to call back. SrClientRestorePoints resolves
 * SRSetRestorePointA once, at construction. Begin opens a point and returns the sequence number
 * the service assigns. End must be given that number to close the same point. Every registry
 * method works under HKEY_LOCAL_MACHINE with kNativeView, so the x86 build reaches the same keys
 * as a 64-bit system's own programs.
 */
#include "engine/windows/system/restore_point.h"

#include <aclapi.h>
#include <objbase.h>

#include <cstring>
#include <vector>

#include "engine/windows/base/proc_address.h"
#include "engine/windows/base/system_facts.h"

namespace vorlisk {

namespace {

// The 64-bit view also from the x86 build; ignored on a 32-bit system, which has only one.
constexpr REGSAM kNativeView = KEY_WOW64_64KEY;

// Registry subkey paths under HKEY_LOCAL_MACHINE must be relative, so one leading backslash is
// dropped: "\SOFTWARE\X" becomes "SOFTWARE\X". An empty path stays empty, and only the first
// backslash is removed.
std::wstring Relative(const std::wstring& path) {
    return !path.empty() && path.front() == L'\\' ? path.substr(1) : path;
}

// `status` is always set to the open's result, so a caller can tell a missing key
// (ERROR_FILE_NOT_FOUND) from a refusal. The returned RegKey holds nothing unless the open
// succeeded.
RegKey OpenKey(const std::wstring& path, REGSAM access, LONG& status) {
    HKEY key = nullptr;
    status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, Relative(path).c_str(), 0, access | kNativeView, &key);
    return RegKey(status == ERROR_SUCCESS ? key : nullptr);
}

// The struct is zeroed first so every field not set here is zero. Begin passes sequence 0; End
// passes the number that Begin received.
RESTOREPOINTINFOA Request(DWORD eventType, std::int64_t sequence) {
    RESTOREPOINTINFOA request;
    std::memset(&request, 0, sizeof request);
    request.dwEventType = eventType;
    request.dwRestorePtType = APPLICATION_INSTALL;  // also at the end: CANCELLED_OPERATION would delete the point
    request.llSequenceNumber = sequence;
    std::strcpy(request.szDescription, "Restore Point");
    return request;
}

// An unknown system folder gives an empty path, which leaves the client without a function, so
// Begin returns nullopt.
std::wstring SystemLibraryPath() {
    const std::wstring system = GetSystemDir();
    return system.empty() ? std::wstring() : system + L"\\SrClient.dll";
}

}  // namespace

// The result of CoInitializeEx is not checked. The return value reports only the security steps
// that follow.
bool InitializeCom(DWORD apartment) {
    CoInitializeEx(nullptr, apartment);

    // Administrators own the descriptor; these may call in: the accounts the restore service runs
    // as, the administrators and the process's own user.
    const WELL_KNOWN_SID_TYPE callers[] = {WinBuiltinAdministratorsSid, WinLocalServiceSid, WinNetworkServiceSid,
                                           WinSelfSid, WinLocalSystemSid};
    constexpr size_t kCallers = sizeof callers / sizeof callers[0];
    // The alignment lets the raw bytes be used as a SID. SECURITY_MAX_SID_SIZE holds any
    // well-known SID.
    struct alignas(ULONGLONG) SidBuffer {
        BYTE bytes[SECURITY_MAX_SID_SIZE];
    };
    // The entries point into these buffers by address, so they must stay alive until
    // CoInitializeSecurity returns.
    SidBuffer sids[kCallers] = {};
    EXPLICIT_ACCESSW entries[kCallers] = {};
    for (size_t i = 0; i < kCallers; ++i) {
        DWORD size = sizeof sids[i].bytes;
        // If any one SID cannot be made, the function returns before an ACL is built.
        if (!CreateWellKnownSid(callers[i], nullptr, sids[i].bytes, &size)) return false;
        entries[i].grfAccessPermissions = COM_RIGHTS_EXECUTE | COM_RIGHTS_EXECUTE_LOCAL;
        entries[i].grfAccessMode = SET_ACCESS;
        entries[i].grfInheritance = NO_INHERITANCE;
        entries[i].Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
        entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entries[i].Trustee.TrusteeType = TRUSTEE_IS_GROUP;
        // With TRUSTEE_IS_SID, ptstrName carries the SID pointer, not a name.
        entries[i].Trustee.ptstrName = reinterpret_cast<LPWSTR>(sids[i].bytes);
    }
    PACL acl = nullptr;
    // With no old ACL given, a new one is built from the five entries alone.
    if (SetEntriesInAclW(kCallers, entries, nullptr, &acl) != ERROR_SUCCESS || !acl) return false;
    // The descriptor refers to `acl`, so the ACL is freed only when this function returns, after
    // CoInitializeSecurity.
    const LocalMemory ownedAcl(acl);

    // An absolute descriptor: CoInitializeSecurity takes no self-relative one.
    SECURITY_DESCRIPTOR descriptor;
    // sids[0] is the administrators group only because `callers` lists it first. Reordering
    // `callers` would change the owner and group.
    PSID administrators = sids[0].bytes;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&descriptor, administrators, FALSE) ||
        !SetSecurityDescriptorGroup(&descriptor, administrators, FALSE) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
        return false;
    // -1 lets COM choose the authentication services. Packet privacy encrypts calls, and
    // identify-level impersonation lets a server check this process's identity without acting as
    // it. CoInitializeSecurity succeeds at most once per process; a later call fails with
    // RPC_E_TOO_LATE, and this function then returns false.
    return SUCCEEDED(CoInitializeSecurity(&descriptor, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                          RPC_C_IMP_LEVEL_IDENTIFY, nullptr,
                                          EOAC_DISABLE_AAA | EOAC_NO_CUSTOM_MARSHAL, nullptr));
}

// ---- The restore client ----

// By full path: the program runs elevated, often from a downloads folder that may hold a planted copy.
SrClientRestorePoints::SrClientRestorePoints() : SrClientRestorePoints(SystemLibraryPath()) {}

SrClientRestorePoints::SrClientRestorePoints(const std::wstring& libraryPath) {
    // With no path, library_ and setRestorePoint_ stay empty. Begin and End test only
    // setRestorePoint_.
    if (libraryPath.empty()) return;
    library_.Reset(LoadLibraryExW(libraryPath.c_str(), nullptr, 0));
    setRestorePoint_ = ProcAddress<SetRestorePoint>(library_.Get(), "SRSetRestorePointA");
}

// Returns the service's sequence number for the new point. It returns nullopt when the function is
// missing or the service refuses.
std::optional<std::int64_t> SrClientRestorePoints::Begin() {
    if (!setRestorePoint_) return std::nullopt;
    RESTOREPOINTINFOA request = Request(BEGIN_SYSTEM_CHANGE, 0);
    STATEMGRSTATUS status;
    std::memset(&status, 0, sizeof status);
    if (!setRestorePoint_(&request, &status)) return std::nullopt;
    return status.llSequenceNumber;
}

// Gives no result and throws nothing, so it can run during cleanup. With no function it does
// nothing.
void SrClientRestorePoints::End(std::int64_t sequence) noexcept {
    if (!setRestorePoint_) return;
    RESTOREPOINTINFOA request = Request(END_SYSTEM_CHANGE, sequence);
    STATEMGRSTATUS status;
    std::memset(&status, 0, sizeof status);
    setRestorePoint_(&request, &status);  // a refusal leaves nothing to do: the changes are made
}

// ---- The registry ----

ValueRead NativeMachineRegistry::Read(const std::wstring& path, const std::wstring& name) {
    LONG status = ERROR_SUCCESS;
    const RegKey key = OpenKey(path, KEY_QUERY_VALUE, status);
    // Both codes count as a missing key. Any other failure to open is Unreadable.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return {ValueRead::State::KeyMissing, {}};
    if (!key) return {ValueRead::State::Unreadable, {}};
    // The first query passes no buffer and learns only the value's type and size.
    DWORD type = 0, size = 0;
    status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return {ValueRead::State::ValueMissing, {}};
    if (status != ERROR_SUCCESS) return {ValueRead::State::Unreadable, {}};
    // A value of zero bytes skips the second query and is returned as Present with no bytes.
    std::vector<std::uint8_t> bytes(size);
    // Changed in between (ERROR_MORE_DATA): unreadable, so it is left alone.
    if (size && RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return {ValueRead::State::Unreadable, {}};
    // The second query can report fewer bytes than the first, so the buffer is trimmed to the
    // count it reports.
    bytes.resize(size);
    return {ValueRead::State::Present, {type, std::move(bytes)}};
}

// RegCreateKeyExW opens the key or creates it, along with any missing parent keys.
bool NativeMachineRegistry::Write(const std::wstring& path, const std::wstring& name, const StoredValue& value) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Relative(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | kNativeView, nullptr, &created, nullptr) != ERROR_SUCCESS)
        return false;
    const RegKey key(created);
    // An empty value is written as a null pointer with size 0.
    return RegSetValueExW(key.Get(), name.c_str(), 0, value.type, value.bytes.empty() ? nullptr : value.bytes.data(),
                          static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS;
}

// Returns false when the key is missing, the value is missing or the delete is refused; callers
// cannot tell these apart.
bool NativeMachineRegistry::DeleteValue(const std::wstring& path, const std::wstring& name) {
    LONG status = ERROR_SUCCESS;
    const RegKey key = OpenKey(path, KEY_SET_VALUE, status);
    return key && RegDeleteValueW(key.Get(), name.c_str()) == ERROR_SUCCESS;
}

// The key is opened only to count what it holds. A key with any subkey or value is kept, and the
// function returns false.
bool NativeMachineRegistry::DeleteKeyIfEmpty(const std::wstring& path) {
    LONG status = ERROR_SUCCESS;
    const RegKey key = OpenKey(path, KEY_QUERY_VALUE, status);
    if (!key) return false;
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0)
        return false;
    // The delete goes by path from HKEY_LOCAL_MACHINE. kNativeView selects the same view the open
    // used.
    return RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Relative(path).c_str(), kNativeView, 0) == ERROR_SUCCESS;
}

}  // namespace vorlisk
