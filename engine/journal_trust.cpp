/*
 * Decides whether a journal folder may be trusted and finds or creates the machine's journal
 * folder. DecideTrust judges our own folders on owner, access list and reparse point;
 * DecideAncestorTrust refuses only reparse points for levels above them. PrepareJournalFolder
 * checks each level of the given path with the latter, then finds or creates Vorlisk and Journal
 * and checks each with the former, stopping at the first refused path and its reason.
 */
#include "engine/journal_trust.h"

namespace vorlisk {

const wchar_t* TrustReason(Trust trust) {
    switch (trust) {
    case Trust::Trusted: return L"trusted";
    case Trust::ReparsePoint: return L"is a link or junction";
    case Trust::UntrustedOwner: return L"is owned by another user";
    case Trust::OthersCanWrite: return L"can be changed by other users";
    case Trust::Unreadable: return L"its owner and access list cannot be read";
    case Trust::NotCreated: return L"cannot be created";
    }
    // Reached only for a value outside the enum's named cases.
    return L"?";
}

Trust DecideTrust(const SecurityFacts& facts) {
    if (facts.reparsePoint) return Trust::ReparsePoint;
    if (facts.owner == Principal::Other) return Trust::UntrustedOwner;
    // No access list lets everyone do anything, so it is refused as writable by others.
    if (!facts.dacl) return Trust::OthersCanWrite;
    for (const AccessEntry& entry : *facts.dacl) {
        // Only allowing entries for others count, and any single write-capable bit refuses;
        // denying entries are never weighed.
        if (entry.allow && entry.who == Principal::Other && (entry.mask & kWriteCapableRights) != 0)
            return Trust::OthersCanWrite;
    }
    return Trust::Trusted;
}

Trust DecideAncestorTrust(const SecurityFacts& facts) {
    return facts.reparsePoint ? Trust::ReparsePoint : Trust::Trusted;
}

std::wstring JournalFolderResult::Message() const { return refused + L": " + TrustReason(reason); }

namespace {

std::wstring Join(const std::wstring& folder, const wchar_t* name) {
    // A separator is added only when missing: "C:\" with "Vorlisk" gives "C:\Vorlisk".
    return folder + (folder.ends_with(L'\\') ? L"" : L"\\") + name;
}

}  // namespace

JournalFolderResult PrepareJournalFolder(const std::wstring& programData, FolderSecurity& security) {
    JournalFolderResult result;
    std::wstring base = programData;
    while (base.size() > 3 && base.ends_with(L'\\')) base.pop_back();
    auto refuse = [&](const std::wstring& path, Trust reason) {
        result.refused = path;
        result.reason = reason;
        return result;
    };
    // Each level of %ProgramData% below the drive root ("C:\" itself cannot be a link).
    const std::size_t rootEnd = base.find(L'\\');
    // Each loop ends a level at the next separator; the last pass has end at npos and takes the
    // whole path. For "C:\ProgramData", rootEnd is 2 and the single level "C:\ProgramData" is
    // checked.
    for (std::size_t end = base.find(L'\\', rootEnd + 1);; end = base.find(L'\\', end + 1)) {
        const std::wstring level = base.substr(0, end);
        // The bare drive root is not checked: for base "C:\" the only level is "C:\" itself, size
        // 3, which is skipped.
        if (level.size() > rootEnd + 1) {
            const auto facts = security.Read(level);
            if (!facts) return refuse(level, Trust::Unreadable);
            if (const Trust trust = DecideAncestorTrust(*facts); trust != Trust::Trusted) return refuse(level, trust);
        }
        if (end == std::wstring::npos) break;
    }
    std::wstring folder = base;
    for (const wchar_t* name : {L"Vorlisk", L"Journal"}) {
        folder = Join(folder, name);
        // A failed creation is refused only if the folder still does not exist, e.g. when another
        // process made it first.
        if (!security.Exists(folder) && !security.CreateProtectedFolder(folder) && !security.Exists(folder))
            return refuse(folder, Trust::NotCreated);
        const auto facts = security.Read(folder);
        if (!facts) return refuse(folder, Trust::Unreadable);
        // A folder found or just created is checked alike, since someone else may have made it.
        if (const Trust trust = DecideTrust(*facts); trust != Trust::Trusted) return refuse(folder, trust);
    }
    result.folder = folder;
    return result;
}

}  // namespace vorlisk
