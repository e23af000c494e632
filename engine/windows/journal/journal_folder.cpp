/*
 * Prepares and guards the journal folder. It finds ProgramData or LocalAppData and reads a file's
 * or folder's security (owner, the DACL entries sorted by principal, the reparse flag, the link
 * count) for the trust decisions made by PrepareJournalFolder and DecideTrust. It creates folders
 * and files with descriptors built from SDDL, and moves aside a folder that fails.
 * WindowsFolderSecurity keeps the handle of the folder it last Read, so that MoveAside acts on
 * that very object; Forget drops it. A lock file opened without sharing and a named mutex owned by
 * the user decide whether a run may go ahead.
 */
#include "engine/windows/journal/journal_folder.h"

#include <aclapi.h>
// FOLDERID_ProgramData defined here (selectany), so no uuid library is needed.
#include <initguid.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "engine/journal/journal_store.h"
#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/file_bytes.h"

namespace vorlisk {

namespace {

// SECURITY_MAX_SID_SIZE is the largest a SID can be. The buffer shrinks to the size
// CreateWellKnownSid reports, and an empty vector marks failure.
std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

// The TOKEN_USER of this process, whose SID points into the same buffer.
std::vector<BYTE> TokenUser() {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return {};
    DWORD size = 0;
    // The first call only learns the size needed, failing for lack of room; the second fills a
    // buffer of that size.
    GetTokenInformation(token.Get(), ::TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token.Get(), ::TokenUser, buffer.data(), size, &size)) return {};
    return buffer;
}

// Sorts a SID into Administrators, System, the running user or Other. The two well-known SIDs and
// the token user are read once, at construction, so each call to Of only compares.
class PrincipalNames {
public:
    PrincipalNames()
        : administrators_(WellKnownSid(WinBuiltinAdministratorsSid)), system_(WellKnownSid(WinLocalSystemSid)),
          user_(TokenUser()) {}

    Principal Of(PSID sid) const {
        // A null or malformed SID never matches; it counts as Other.
        if (!sid || !IsValidSid(sid)) return Principal::Other;
        if (Same(sid, administrators_.data())) return Principal::Administrators;
        if (Same(sid, system_.data())) return Principal::System;
        // user_ holds the whole TOKEN_USER, its Sid pointing into the same buffer; it is empty
        // when the token could not be read.
        if (!user_.empty() && Same(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid))
            return Principal::RunningUser;
        return Principal::Other;
    }

private:
    // The const_cast is only because EqualSid takes a non-const PSID.
    static bool Same(PSID sid, const void* known) { return known && EqualSid(sid, const_cast<void*>(known)); }
    std::vector<BYTE> administrators_, system_, user_;
};

// The entries of an access list that apply to the object itself; an entry of a kind not understood
// counts as an allowance of everything to someone else.
std::vector<AccessEntry> Entries(ACL* dacl, const PrincipalNames& names) {
    std::vector<AccessEntry> entries;
    ACL_SIZE_INFORMATION size = {};
    // When the list's size cannot be read, the result is one allowance of kWriteCapableRights to
    // Other, not an empty list.
    if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
        entries.push_back({Principal::Other, true, kWriteCapableRights});
        return entries;
    }
    for (DWORD i = 0; i < size.AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            entries.push_back({Principal::Other, true, kWriteCapableRights});
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Inherit-only entries govern only the children, not this object.
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE: {
            // The callback kinds share the plain kinds' layout up to the SID.
            auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            const bool allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
            // SidStart is the first field of the SID stored inline in the entry, so its address is
            // the SID itself.
            entries.push_back({names.Of(&entry->SidStart), allow, entry->Mask});
            break;
        }
        default:
            entries.push_back({Principal::Other, true, kWriteCapableRights});
        }
    }
    return entries;
}

// What a file or folder says about itself, read on a handle opened with READ_CONTROL.
std::optional<SecurityFacts> FactsOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    PSID owner = nullptr;
    ACL* dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    // keep holds the descriptor that GetSecurityInfo allocated until the facts are built; owner
    // and dacl point inside it.
    const LocalMemory keep(descriptor);
    const PrincipalNames names;
    SecurityFacts facts;
    facts.reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.owner = names.Of(owner);
    // A null DACL, which grants everyone everything, is not passed to Entries, and facts.dacl
    // keeps its default.
    if (dacl) facts.dacl = Entries(dacl, names);
    // A count above one means the same file can be reached under another name.
    facts.links = info.nNumberOfLinks;
    return facts;
}

// The security descriptor of an SDDL text; empty for null, and when the text is not understood.
LocalMemory Descriptor(const wchar_t* sddl) {
    LocalMemory descriptor;
    // A failed conversion leaves the result empty, which callers test with !descriptor;
    // GetLastError then holds the reason, and RunLock::Take reports it.
    if (sddl) ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor.Receive(), nullptr);
    return descriptor;
}

// The folder itself, not what a link or junction there points to.
Handle OpenLevel(const std::wstring& path, DWORD access) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory at all. Full sharing
    // keeps the open from blocking others.
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool SameObject(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x = {}, y = {};
    // The same volume serial and file index mean the same file object, whichever path reached it.
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

// Renames what `file` is to `target` (a full path), never over something that is there.
bool RenameTo(HANDLE file, const std::wstring& target) {
    // FILE_RENAME_INFO ends in a one-character FileName array, so the structure plus the name's
    // bytes leaves room for the whole name. FileNameLength counts bytes, with no terminating null.
    const std::size_t bytes = target.size() * sizeof(wchar_t);
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    std::copy(target.begin(), target.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

void EnablePrivilege(const wchar_t* name) {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Receive())) return;
    TOKEN_PRIVILEGES privileges = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) return;
    // The result is not examined; MoveAside goes on, and its later security calls succeed or fail
    // on their own.
    AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

// SHGetKnownFolderPath allocates the text with CoTaskMemAlloc; CoTaskString holds it until it is
// copied into the wstring.
std::optional<std::wstring> KnownFolder(REFKNOWNFOLDERID id) {
    CoTaskString path;
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, path.Receive());
    if (FAILED(hr) || !path) return std::nullopt;
    return std::wstring(path.Get());
}

}  // namespace

std::wstring UserJournalFolderSddl(const std::wstring& userSid) {
    // SDDL with a protected DACL (P) giving full access (FA), inherited by files and subfolders
    // (OICI), to the user, SYSTEM (SY) and Administrators (BA) only. For example,
    // S-1-5-21-1-2-3-1001 yields
    // D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA).
    return L"D:P(A;OICI;FA;;;" + userSid + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

std::optional<std::wstring> ProgramDataFolder() { return KnownFolder(FOLDERID_ProgramData); }
std::optional<std::wstring> LocalAppDataFolder() { return KnownFolder(FOLDERID_LocalAppData); }

std::optional<SecurityFacts> WindowsFolderSecurity::Read(const std::wstring& path) {
    // Open to renaming too where the system allows it, so that a level that fails is moved as checked.
    Handle file = OpenLevel(path, READ_CONTROL | FILE_READ_ATTRIBUTES | DELETE);
    // Opened without DELETE, the handle cannot rename the folder, so MoveAside takes the ownership
    // route instead.
    if (!file) file = OpenLevel(path, READ_CONTROL | FILE_READ_ATTRIBUTES);
    // Runs before the early return, so a failed Read leaves no earlier folder remembered.
    Forget();
    if (!file) return std::nullopt;
    auto facts = FactsOf(file.Get());
    // The handle stays open until Forget or the next Read, so MoveAside renames the object whose
    // facts were returned here, even if the path has been redirected since.
    read_ = std::move(file);
    readPath_ = path;
    return facts;
}

bool WindowsFolderSecurity::Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsFolderSecurity::CreateProtectedFolder(const std::wstring& path) {
    // sddl_ comes from the constructor: the user's SDDL or kJournalFolderSddl, as
    // OpenJournalFolder picks.
    const LocalMemory descriptor = Descriptor(sddl_.c_str());
    if (!descriptor) return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
    return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

std::optional<SecurityFacts> WindowsFolderSecurity::ReadProbe(const std::wstring& parent) {
    // The name is built from the process id and the tick count; for example, C:\ProgramData gives
    // C:\ProgramData\Vorlisk.probe-4120-987654. The probe is created with sddl_, so its facts show
    // the owner and list that a folder created here that way actually receives.
    const std::wstring probe = parent + (parent.ends_with(L'\\') ? L"" : L"\\") + L"Vorlisk.probe-" +
                               std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    if (!CreateProtectedFolder(probe)) return std::nullopt;
    std::optional<SecurityFacts> facts;
    {
        // The handle lives only in this block, so it is closed before the probe is removed.
        const Handle file = OpenLevel(probe, READ_CONTROL | FILE_READ_ATTRIBUTES);
        if (file) facts = FactsOf(file.Get());
    }
    // The removal's result is ignored; the facts are returned even if the probe stays behind.
    RemoveDirectoryW(probe.c_str());
    return facts;
}

bool WindowsFolderSecurity::MoveAside(const std::wstring& path, const std::wstring& newName) {
    // The new name replaces the last component: C:\ProgramData\Vorlisk with Vorlisk.old gives
    // C:\ProgramData\Vorlisk.old. A path without a backslash yields newName alone.
    const std::wstring target = path.substr(0, path.rfind(L'\\') + 1) + newName;
    // The comma expression runs Forget, then returns true.
    if (readPath_ == path && read_ && RenameTo(read_.Get(), target)) return Forget(), true;
    // Refused (its list shuts administrators out, or it could not even be read): take it over, give
    // it our own list, and try once more, on the very folder that was checked.
    EnablePrivilege(L"SeTakeOwnershipPrivilege");
    // Take-ownership grants WRITE_OWNER whatever the list says; restore lets the owner be set to a
    // SID other than the caller's.
    EnablePrivilege(L"SeRestorePrivilege");
    const Handle file = OpenLevel(path, WRITE_OWNER | WRITE_DAC | READ_CONTROL | FILE_READ_ATTRIBUTES | DELETE);
    // If this open reached a different object from the one Read checked, nothing is changed. When
    // no Read of this path is held, the check is skipped and whatever is now at the path is used.
    if (!file || (readPath_ == path && read_ && !SameObject(file.Get(), read_.Get()))) return false;
    const LocalMemory descriptor = Descriptor(sddl_.c_str());
    if (!descriptor) return false;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    ACL* dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor.Get(), &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted))
        return false;
    // An SDDL without an O: part, such as the user's, yields a null owner, and the owner is left
    // as it is.
    if (owner && SetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                                 nullptr) != ERROR_SUCCESS)
        return false;
    // PROTECTED_DACL_SECURITY_INFORMATION stops inheritance from the parent, so the list becomes
    // exactly the one sddl_ describes.
    if (SetSecurityInfo(file.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, dacl, nullptr) != ERROR_SUCCESS)
        return false;
    // If the rename fails, the new owner and list stay on the folder.
    if (!RenameTo(file.Get(), target)) return false;
    Forget();
    return true;
}

void WindowsFolderSecurity::Forget() {
    read_.Reset();
    readPath_.clear();
}

// Default is a token with no linked counterpart, Full the elevated half of a split administrator
// token, and Limited its filtered half.
Elevation RunningElevation() {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return Elevation::Unknown;
    TOKEN_ELEVATION_TYPE type = {};
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof type, &size)) return Elevation::Unknown;
    switch (type) {
    case TokenElevationTypeDefault: return Elevation::Default;
    case TokenElevationTypeFull: return Elevation::Full;
    case TokenElevationTypeLimited: return Elevation::Limited;
    }
    return Elevation::Unknown;
}

// User journal files get no descriptor of their own, so CreateFileW's default security applies,
// which the files inherit from the user folder's OICI entries.
const wchar_t* JournalFileSddl(JournalPlace place) {
    return place == JournalPlace::Machine ? kJournalFolderSddl : nullptr;
}

JournalFolderResult OpenJournalFolder(JournalPlace place) {
    const bool user = place == JournalPlace::User;
    const auto base = user ? LocalAppDataFolder() : ProgramDataFolder();
    const std::wstring sid = user ? RunningUserSid() : L"";
    // Without the base folder, or without the user's SID for a user journal, nothing is prepared;
    // the result names the unavailable folder's environment variable, with reason Unreadable.
    if (!base || (user && sid.empty())) {
        JournalFolderResult result;
        result.refused = user ? L"%LOCALAPPDATA%" : L"%ProgramData%";
        result.reason = Trust::Unreadable;
        return result;
    }
    WindowsFolderSecurity security(user ? UserJournalFolderSddl(sid) : std::wstring(kJournalFolderSddl));
    // The run's id comes from the current UTC time; PrepareJournalFolder does the file-system work
    // through `security`.
    return PrepareJournalFolder(*base, security, {place, RunningElevation(), JournalId(NowUtc())});
}

std::optional<std::string> ReadTrustedJournalFile(const std::wstring& path, TrustRules rules) {
    // Once: what is checked is what is read. Nobody may write it meanwhile, and a link planted in its
    // place is looked at, not followed.
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return std::nullopt;
    const auto facts = FactsOf(file.Get());
    // Facts that cannot be read and any verdict short of Trusted both give nothing, just as a
    // missing file does.
    if (!facts || DecideTrust(*facts, rules) != Trust::Trusted) return std::nullopt;
    DWORD error = 0;
    // The error is dropped: callers learn only that nothing was read.
    return ReadWholeFile(file, error);
}

std::wstring RunningUserSid() {
    const std::vector<BYTE> user = TokenUser();
    if (user.empty()) return {};
    wchar_t* raw = nullptr;
    // ConvertSidToStringSidW allocates the text with LocalAlloc. keep frees it only after the
    // returned wstring has been built from it.
    if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &raw)) return {};
    const LocalMemory keep(raw);
    return raw;
}

JournalTime NowUtc() {
    SYSTEMTIME t = {};
    GetSystemTime(&t);
    // GetSystemTime gives UTC, copied to the millisecond.
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

RunLock::Attempt RunLock::Take(const std::wstring& journalFolder, const wchar_t* sddl) {
    const std::wstring path = journalFolder + L"\\" + kRunLockName;
    const LocalMemory descriptor = Descriptor(sddl);
    // An SDDL that fails to convert fails the take with the conversion's error; a null sddl means
    // default security.
    if (sddl && !descriptor) return {Status::Failed, RunLock(), GetLastError()};
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
    // With share mode 0, a second open by any process fails with ERROR_SHARING_VIOLATION, reported
    // as Busy. FILE_FLAG_DELETE_ON_CLOSE removes the file once the last handle closes, process
    // exit included, and OPEN_ALWAYS reuses a file left behind.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, sddl ? &attributes : nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        return {error == ERROR_SHARING_VIOLATION ? Status::Busy : Status::Failed, RunLock(), error};
    }
    return {Status::Taken, RunLock(std::move(file)), 0};
}

std::unique_ptr<JournalFile> JournalFile::CreateNew(const std::wstring& path, const wchar_t* sddl, DWORD* error) {
    const LocalMemory descriptor = Descriptor(sddl);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
    Handle file;
    // With an SDDL that fails to convert, nothing is opened, and the error is whatever the
    // conversion left. CREATE_NEW fails on an existing file instead of overwriting it.
    if (!sddl || descriptor)
        file.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, sddl ? &attributes : nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (error) *error = GetLastError();
        return nullptr;
    }
    return std::unique_ptr<JournalFile>(new JournalFile(std::move(file)));
}

bool JournalFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Chunks of at most 1 GiB keep each length within a DWORD. A write that reports 0 bytes
        // returns false instead of looping for ever.
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool JournalFile::Flush() { return FlushFileBuffers(file_.Get()) != FALSE; }

JournalWriter::Opener JournalFileOpener(const std::wstring& journalFolder, const JournalTime& id, const wchar_t* sddl) {
    // The path and the sddl pointer are captured, and the file is only created when the writer
    // calls the opener, so the SDDL text must outlive the opener.
    return [path = journalFolder + L"\\" + JournalFileName(id), sddl]() -> std::unique_ptr<JournalSink> {
        return JournalFile::CreateNew(path, sddl);
    };
}

bool WriteNewFile(const std::wstring& path, std::string_view bytes, const wchar_t* sddl) {
    auto file = JournalFile::CreateNew(path, sddl);
    return file && file->Write(bytes) && file->Flush();
}

// Passes the current UTC time and the file names now in the folder to NextJournalId.
JournalTime NextRunId(const std::wstring& journalFolder) { return NextJournalId(NowUtc(), FileNamesIn(journalFolder)); }

std::wstring UserLockName(const std::wstring& userSid) { return L"Global\\Vorlisk.user." + userSid; }

UserLock::Attempt UserLock::Take(const std::wstring& userSid) {
    using Open = UserLockFacts::Open;
    using Wait = UserLockFacts::Wait;
    // An empty SID fails at once with ERROR_INVALID_SID.
    if (userSid.empty()) return {LockStatus::Failed, UserLock(), ERROR_INVALID_SID};
    // Owned by that user, whatever the token's default owner; nobody but that user, Administrators and
    // SYSTEM may open it, so nobody else can hold it.
    const std::wstring sddl = L"O:" + userSid + L"D:P(A;;GA;;;" + userSid + L")(A;;GA;;;BA)(A;;GA;;;SY)";
    const LocalMemory descriptor = Descriptor(sddl.c_str());
    if (!descriptor) return {LockStatus::Failed, UserLock(), GetLastError()};
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
    UserLockFacts facts;
    // Initial ownership is not requested (flags 0); the access asked for covers waiting, releasing
    // and reading the security.
    Handle mutex(CreateMutexExW(&attributes, UserLockName(userSid).c_str(), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL));
    // Read at once: on success, CreateMutexExW sets ERROR_ALREADY_EXISTS when it opened a mutex
    // that already existed.
    const DWORD error = GetLastError();
    if (!mutex) {
        facts.open = error == ERROR_ACCESS_DENIED ? Open::Denied : Open::Failed;
        return {DecideUserLock(facts), UserLock(), error};
    }
    facts.open = error == ERROR_ALREADY_EXISTS ? Open::Existed : Open::Created;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR found = nullptr;
    // The owner is read from the object itself, because an existing mutex keeps its creator's
    // descriptor, not the one passed here. If it cannot be read, facts.owner keeps its default.
    if (GetSecurityInfo(mutex.Get(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &found) == ERROR_SUCCESS) {
        const LocalMemory keep(found);
        facts.owner = PrincipalNames().Of(owner);
    }
    // The zero timeout never waits. WAIT_ABANDONED means the last holder ended without releasing,
    // yet ownership still passes to this thread.
    switch (WaitForSingleObject(mutex.Get(), 0)) {
    case WAIT_OBJECT_0: facts.wait = Wait::Acquired; break;
    case WAIT_ABANDONED: facts.wait = Wait::Abandoned; break;
    case WAIT_TIMEOUT: facts.wait = Wait::Held; break;
    default: facts.wait = Wait::Failed;
    }
    const bool owned = facts.wait == Wait::Acquired || facts.wait == Wait::Abandoned;
    const LockStatus status = DecideUserLock(facts);
    if (status != LockStatus::Taken) {
        if (owned) ReleaseMutex(mutex.Get());  // someone else's: not ours to keep
        // After a release the code reported is 0; otherwise GetLastError explains a failed wait.
        return {status, UserLock(), owned ? 0 : GetLastError()};
    }
    // Release hands the handle to HeldMutex, so it is not closed when `mutex` goes out of scope.
    return {status, UserLock(HeldMutex(mutex.Release())), 0};
}

}  // namespace vorlisk
