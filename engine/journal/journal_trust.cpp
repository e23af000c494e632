/*
 * Decides whether the journal folder and a user's registry lock may be trusted, from facts that
 * FolderSecurity supplies. PrepareJournalFolder walks each level of the ProgramData path and
 * refuses only reparse points there. For the machine folder it then probes whether the file system
 * keeps access lists, and derives TrustRules from the place and the elevation. It finds or creates
 * our two levels below and checks each with DecideTrust; a failing machine level is moved aside
 * and made anew. Message and MovedAsideNotes turn the result into text, and DecideUserLock maps a
 * mutex's open, owner and wait results to a LockStatus.
 */
#include "engine/journal/journal_trust.h"

#include "engine/journal/journal_store.h"

namespace vorlisk {

const wchar_t* TrustReason(Trust trust) {
    switch (trust) {
    case Trust::Trusted: return L"trusted";
    case Trust::ReparsePoint: return L"is a link or junction";
    case Trust::UntrustedOwner: return L"is owned by another user";
    case Trust::OthersCanWrite: return L"can be changed by other users";
    case Trust::Unreadable: return L"its owner and access list cannot be read";
    case Trust::NotCreated: return L"cannot be created";
    case Trust::HardLinked: return L"has other names (hard links)";
    }
    return L"?";
}

TrustRules RulesFor(JournalPlace place, Elevation elevation, bool accessListsKept) {
    // Elevation Full, Limited or Unknown with lists kept gives false for the machine folder.
    if (place == JournalPlace::User) return {true};
    return {elevation == Elevation::Default || !accessListsKept};
}

namespace {

// Administrators and SYSTEM always count; Other never does.
bool Counts(Principal who, TrustRules rules) {
    return who == Principal::Administrators || who == Principal::System ||
           (who == Principal::RunningUser && rules.runningUserCounts);
}

}  // namespace

// The order of checks fixes which reason is reported: reparse point, then hard links, then owner,
// then access list.
Trust DecideTrust(const SecurityFacts& facts, TrustRules rules) {
    if (facts.reparsePoint) return Trust::ReparsePoint;
    if (facts.links > 1) return Trust::HardLinked;
    if (!Counts(facts.owner, rules)) return Trust::UntrustedOwner;
    // No list at all lets everyone do anything.
    if (!facts.dacl) return Trust::OthersCanWrite;
    for (const AccessEntry& entry : *facts.dacl) {
        // Denying entries are skipped. An allowing entry for Other with even one write bit, e.g.
        // mask 0x0002, refuses.
        if (entry.allow && !Counts(entry.who, rules) && (entry.mask & kWriteCapableRights) != 0)
            return Trust::OthersCanWrite;
    }
    return Trust::Trusted;
}

bool KeepsAccessLists(const SecurityFacts& probe) {
    // Any allowing entry for the running user fails the probe, so a file system that gives every
    // file that user reads as keeping no lists.
    if (probe.owner != Principal::Administrators || !probe.dacl) return false;
    for (const AccessEntry& entry : *probe.dacl)
        if (entry.allow && entry.who != Principal::Administrators && entry.who != Principal::System) return false;
    return true;
}

Trust DecideAncestorTrust(const SecurityFacts& facts) {
    // Owner and list of an ancestor are not weighed.
    return facts.reparsePoint ? Trust::ReparsePoint : Trust::Trusted;
}

std::wstring JournalFolderResult::Message() const { return refused + L": " + TrustReason(reason); }

std::vector<std::wstring> JournalFolderResult::MovedAsideNotes() const {
    std::vector<std::wstring> notes;
    for (const MovedAside& level : movedAside)
        notes.push_back(level.from + L": " + TrustReason(level.reason) + L"; moved aside to " + level.to +
                        L", whose journals are not read");
    return notes;
}

namespace {

std::wstring Join(const std::wstring& folder, const wchar_t* name) {
    // A backslash is added only when missing, so a drive root ending in one is joined without
    // doubling it.
    return folder + (folder.ends_with(L'\\') ? L"" : L"\\") + name;
}

}  // namespace

JournalFolderResult PrepareJournalFolder(const std::wstring& programData, FolderSecurity& security,
                                         const JournalFolderRequest& request) {
    JournalFolderResult result;
    result.place = request.place;
    std::wstring base = programData;
    while (base.size() > 3 && base.ends_with(L'\\')) base.pop_back();
    // Returns a copy of result, so any movedAside entries recorded before the refusal are kept.
    auto refuse = [&](const std::wstring& path, Trust reason) {
        result.refused = path;
        result.reason = reason;
        return result;
    };
    // Each level of %ProgramData% below the drive root ("C:\" itself cannot be a link).
    const std::size_t rootEnd = base.find(L'\\');
    // The first pass ends at the second backslash; the last pass has end at npos, so substr takes
    // the whole base before the loop breaks.
    for (std::size_t end = base.find(L'\\', rootEnd + 1);; end = base.find(L'\\', end + 1)) {
        const std::wstring level = base.substr(0, end);
        // Skips the drive root itself.
        if (level.size() > rootEnd + 1) {
            const auto facts = security.Read(level);
            if (!facts) return refuse(level, Trust::Unreadable);
            if (const Trust trust = DecideAncestorTrust(*facts); trust != Trust::Trusted) return refuse(level, trust);
        }
        if (end == std::wstring::npos) break;
    }
    const bool machine = request.place == JournalPlace::Machine;
    if (machine) {
        // No probe: nothing proves the lists are ignored, so they count as kept.
        const auto probe = security.ReadProbe(base);
        result.accessListsKept = !probe || KeepsAccessLists(*probe);
    }
    result.rules = RulesFor(request.place, request.elevation, result.accessListsKept);
    const auto check = [&](const std::wstring& path) {
        const auto facts = security.Read(path);
        return facts ? DecideTrust(*facts, result.rules) : Trust::Unreadable;
    };
    std::wstring folder = base;
    for (const wchar_t* name : {L"Vorlisk", L"Journal"}) {
        folder = Join(folder, name);
        // Checking Exists again lets a folder that another process created first go on to the
        // ordinary trust check.
        if (!security.Exists(folder) && !security.CreateProtectedFolder(folder) && !security.Exists(folder))
            return refuse(folder, Trust::NotCreated);
        const Trust trust = check(folder);
        if (trust == Trust::Trusted) continue;
        // Someone else's folder in our place: out of the way, and a fresh one of ours, never one that
        // reappeared meanwhile. The user's own folder is only the user's business.
        const std::wstring aside = std::wstring(name) + kMovedAsideInfix + request.asideId;
        // The user's folder, an empty asideId or a failed rename refuses with the original reason.
        if (!machine || request.asideId.empty() || !security.MoveAside(folder, aside)) return refuse(folder, trust);
        // The new path is the parent with its backslash plus NAME.untrusted-ID.
        result.movedAside.push_back({folder, folder.substr(0, folder.rfind(L'\\') + 1) + aside, trust});
        // If a folder reappeared at this path, creation fails and the run stops instead of using
        // it.
        if (!security.CreateProtectedFolder(folder)) return refuse(folder, Trust::NotCreated);
        if (const Trust fresh = check(folder); fresh != Trust::Trusted) return refuse(folder, fresh);
    }
    // The folder is set only after every level passed, and reason stays Trusted, so ok() holds.
    result.folder = folder;
    return result;
}

LockStatus DecideUserLock(const UserLockFacts& facts) {
    using Open = UserLockFacts::Open;
    using Wait = UserLockFacts::Wait;
    if (facts.open == Open::Denied) return LockStatus::Busy;  // someone else's, shutting us out
    if (facts.open == Open::Failed) return LockStatus::Failed;
    // Even a free mutex that is owned by Other is busy.
    if (!Counts(facts.owner, TrustRules{true})) return LockStatus::Busy;
    switch (facts.wait) {
    case Wait::Acquired:
    case Wait::Abandoned: return LockStatus::Taken;  // a killed run's lock is free again
    case Wait::Held: return LockStatus::Busy;
    case Wait::Failed: return LockStatus::Failed;
    }
    return LockStatus::Failed;
}

}  // namespace vorlisk
