/*
 * Finds or creates the journal folder and reads each level's security as facts that the shared
 * trust rules judge. Read opens the path itself, never a link's target, and turns the owner and
 * the access list into Principal values through PrincipalNames and Entries. PrepareJournalFolder
 * drives Read, Exists and CreateProtectedFolder. The run lock depends on an unshared,
 * delete-on-close file. Journal files are only ever created new and written whole.
 */
#include "engine/windows/journal_folder.h"

#include <aclapi.h>
// FOLDERID_ProgramData defined here (selectany), so no uuid library is needed.
#include <initguid.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "engine/windows/com_ptr.h"

namespace vorlisk {

namespace {

// The buffer starts at the largest possible SID and is shrunk to the size returned; it is empty on
// failure.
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
    // The first call only learns the size needed. The second fills the buffer, and any failure
    // gives an empty buffer.
    GetTokenInformation(token.Get(), ::TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token.Get(), ::TokenUser, buffer.data(), size, &size)) return {};
    return buffer;
}

// Reads the three known SIDs once, so each Of only compares against them.
class PrincipalNames {
public:
    PrincipalNames()
        : administrators_(WellKnownSid(WinBuiltinAdministratorsSid)), system_(WellKnownSid(WinLocalSystemSid)),
          user_(TokenUser()) {}

    Principal Of(PSID sid) const {
        // A null or invalid SID is Other. Administrators is tested before SYSTEM, then the running
        // user.
        if (!sid || !IsValidSid(sid)) return Principal::Other;
        if (Same(sid, administrators_.data())) return Principal::Administrators;
        if (Same(sid, system_.data())) return Principal::System;
        // The buffer holds a TOKEN_USER, so its Sid is valid while `user_` lives.
        if (!user_.empty() && Same(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid))
            return Principal::RunningUser;
        return Principal::Other;
    }

private:
    // A known SID that could not be read matches nothing.
    static bool Same(PSID sid, const void* known) { return known && EqualSid(sid, const_cast<void*>(known)); }
    std::vector<BYTE> administrators_, system_, user_;
};

// The entries of an access list that apply to the object itself; an entry of a kind not understood
// counts as an allowance of everything to someone else.
std::vector<AccessEntry> Entries(ACL* dacl, const PrincipalNames& names) {
    std::vector<AccessEntry> entries;
    ACL_SIZE_INFORMATION size = {};
    // An unreadable list is counted as one write-capable allowance to someone else, so it can
    // never look trusted.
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
        // Inherit-only entries apply only to children, not to this folder, so they are skipped.
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE: {
            // The callback kinds share the plain kinds' layout up to the SID.
            auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            // The two denied kinds are kept with allow false, so the trust rules can weigh them.
            const bool allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
            // SidStart is the first DWORD of the SID stored inside the entry.
            entries.push_back({names.Of(&entry->SidStart), allow, entry->Mask});
            break;
        }
        default:
            // Any other kind, such as the object kinds, is treated like an unreadable entry.
            entries.push_back({Principal::Other, true, kWriteCapableRights});
        }
    }
    return entries;
}

std::optional<std::wstring> KnownFolder(REFKNOWNFOLDERID id) {
    CoTaskString path;
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, path.Receive());
    // A failure or a null path gives nothing.
    if (FAILED(hr) || !path) return std::nullopt;
    return std::wstring(path.Get());
}

}  // namespace

std::wstring UserJournalFolderSddl(const std::wstring& userSid) {
    // No owner part, so the owner is whoever creates the folder. For example, SID
    // S-1-5-21-1-2-3-1001 gives
    // D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA).
    return L"D:P(A;OICI;FA;;;" + userSid + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

std::optional<std::wstring> ProgramDataFolder() { return KnownFolder(FOLDERID_ProgramData); }
std::optional<std::wstring> LocalAppDataFolder() { return KnownFolder(FOLDERID_LocalAppData); }

std::optional<SecurityFacts> WindowsFolderSecurity::Read(const std::wstring& path) {
    // The path itself, not what a link or junction there points to.
    Handle file(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // Nothing when the path cannot be opened, its attributes read, or its security read.
    if (!file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
    PSID owner = nullptr;
    ACL* dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    // `owner` and `dacl` point into `descriptor`, so it is freed only here at return, after
    // Entries has copied them.
    const LocalMemory keep(descriptor);
    const PrincipalNames names;
    SecurityFacts facts;
    facts.reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.owner = names.Of(owner);
    // With no access list returned, facts.dacl keeps the default that SecurityFacts gives it.
    if (dacl) facts.dacl = Entries(dacl, names);
    return facts;
}

bool WindowsFolderSecurity::Exists(const std::wstring& path) {
    // Any failure, access denied included, counts as not existing.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsFolderSecurity::CreateProtectedFolder(const std::wstring& path) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    // The SDDL is converted on each call, and the descriptor is freed after CreateDirectoryW.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl_.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    const LocalMemory descriptor(raw);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, raw, FALSE};
    // Fails when anything already exists at the path.
    return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

JournalFolderResult OpenJournalFolder(JournalPlace place) {
    const bool user = place == JournalPlace::User;
    const auto base = user ? LocalAppDataFolder() : ProgramDataFolder();
    const std::wstring sid = user ? RunningUserSid() : L"";
    // Without a base folder, or a user SID for the user place, nothing on disk is touched. The
    // refusal names the unexpanded variable.
    if (!base || (user && sid.empty())) {
        JournalFolderResult result;
        result.refused = user ? L"%LOCALAPPDATA%" : L"%ProgramData%";
        result.reason = Trust::Unreadable;
        return result;
    }
    WindowsFolderSecurity security(user ? UserJournalFolderSddl(sid) : std::wstring(kJournalFolderSddl));
    return PrepareJournalFolder(*base, security);
}

Trust CheckJournalFile(const std::wstring& path) {
    WindowsFolderSecurity security;
    const auto facts = security.Read(path);
    // Uses the default machine SDDL, but only Read is called, so the SDDL plays no part.
    return facts ? DecideTrust(*facts) : Trust::Unreadable;
}

std::wstring RunningUserSid() {
    const std::vector<BYTE> user = TokenUser();
    if (user.empty()) return {};
    wchar_t* raw = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &raw)) return {};
    const LocalMemory keep(raw);
    // The returned string is built before `keep` frees the system's copy.
    return raw;
}

JournalTime NowUtc() {
    SYSTEMTIME t = {};
    GetSystemTime(&t);
    // GetSystemTime is UTC, to the millisecond.
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

RunLock::Attempt RunLock::Take(const std::wstring& journalFolder) {
    const std::wstring path = journalFolder + L"\\run.lock";
    // Share mode 0 makes any second open fail while this handle lives. DELETE access allows
    // FILE_FLAG_DELETE_ON_CLOSE, and OPEN_ALWAYS reuses a leftover file.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        // A sharing violation means another run holds it. Any other error is Failed, with its code
        // kept.
        return {error == ERROR_SHARING_VIOLATION ? Status::Busy : Status::Failed, RunLock(), error};
    }
    return {Status::Taken, RunLock(std::move(file)), 0};
}

std::unique_ptr<JournalFile> JournalFile::CreateNew(const std::wstring& path, DWORD* error) {
    // CREATE_NEW fails on an existing file. Others may read it while it is open, but not write it.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file) {
        if (error) *error = GetLastError();
        return nullptr;
    }
    return std::unique_ptr<JournalFile>(new JournalFile(std::move(file)));
}

bool JournalFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a DWORD count, so large input goes in 1 GiB calls. For example, 3 GiB
        // fully accepted each time takes three calls.
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        // A call that writes nothing ends the loop as a failure rather than spinning.
        if (!WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool JournalFile::Flush() { return FlushFileBuffers(file_.Get()) != FALSE; }

JournalWriter::Opener JournalFileOpener(const std::wstring& journalFolder, const JournalTime& start) {
    // The path is fixed now, but the file is created only when the opener is called.
    return [path = journalFolder + L"\\" + JournalFileName(start)]() -> std::unique_ptr<JournalSink> {
        return JournalFile::CreateNew(path);
    };
}

bool WriteNewFile(const std::wstring& path, std::string_view bytes) {
    auto file = JournalFile::CreateNew(path);
    // False when the file exists, the write is short, or the flush fails.
    return file && file->Write(bytes) && file->Flush();
}

}  // namespace vorlisk
