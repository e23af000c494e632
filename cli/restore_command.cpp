#include "cli/restore_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "engine/journal/journal_trust.h"
#include "engine/base/text.h"

namespace vorlisk {

namespace {

void Say(Output& err, const std::wstring& text) { err << "vorlisk-cli: " << ToUtf8(text) << '\n'; }

// The ids of the journals in the folder, by their file names alone.
std::vector<std::wstring> RunIds(JournalStore& journals) {
    std::vector<std::wstring> ids;
    for (const std::wstring& name : journals.Names()) {
        if (!name.ends_with(L".journal")) continue;
        const std::wstring id = name.substr(0, name.size() - 8);
        if (IsRunId(id)) ids.push_back(id);
    }
    return ids;
}

std::optional<std::wstring> DefaultRun(JournalStore& journals, const std::vector<std::wstring>& ids) {
    std::vector<JournalSummary> runs;
    for (const std::wstring& id : ids) {
        const std::optional<std::string> bytes = journals.Read(id + L".journal");
        if (!bytes) continue;
        JournalContents contents = ReadJournal(*bytes);
        if (contents.header) runs.push_back({id, std::move(*contents.header)});
    }
    return NewestUnrestoredRun(runs);
}

}  // namespace

bool IsRunId(const std::wstring& id) {
    const std::optional<JournalTime> time = ParseJournalId(id);
    return time && JournalId(*time) == id;
}

std::vector<RunListing> ListRuns(JournalStore& journals) {
    std::vector<RunListing> runs;
    for (const std::wstring& name : journals.Names()) {
        if (!name.ends_with(L".journal")) continue;
        if (const auto start = ParseJournalId(name)) runs.push_back({name.substr(0, name.size() - 8), *start, {}, false});
    }
    // Ids are start times of fixed width: their order is the order of time.
    std::sort(runs.begin(), runs.end(), [](const RunListing& a, const RunListing& b) { return a.id > b.id; });
    for (RunListing& run : runs)
        if (const auto bytes = journals.Read(run.id + L".journal")) run.contents = ReadJournal(*bytes);
    for (RunListing& run : runs)
        run.restored = std::any_of(runs.begin(), runs.end(), [&](const RunListing& other) {
            const JournalHeader* h = other.contents && other.contents->header ? &*other.contents->header : nullptr;
            return h && h->kind == RunKind::Restore && h->restores == run.id;
        });
    return runs;
}

RestoreChoice ChooseRestore(const std::wstring& requested, JournalStore& journals) {
    const std::vector<std::wstring> ids = RunIds(journals);
    std::wstring id = requested;
    if (id.empty()) {
        const std::optional<std::wstring> newest = DefaultRun(journals, ids);
        if (!newest) return {2, L"there is no run to restore", {}, {}};
        id = *newest;
    } else if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        return {2, L"no run has the id " + id, id, {}};
    }
    const std::optional<std::string> bytes = journals.Read(id + L".journal");
    if (!bytes) return {2, L"the journal " + id + L" cannot be read or is not to be trusted; nothing was changed", id, {}};
    JournalContents journal = ReadJournal(*bytes);
    if (const std::optional<std::wstring> reason = RefusalOf(journal, TweaksInRunOrder()))
        return {2, L"the journal " + id + L" is refused, nothing was changed: " + *reason, id, {}};
    return {0, {}, id, std::move(journal)};
}

RestoreResult RestoreChosen(const RestoreChoice& choice, RestoreSession& session, bool force, bool dryRun) {
    JournalHeader own;
    own.start = session.now();
    const JournalTime id = NextJournalId(own.start, session.journals.Names());
    own.kind = RunKind::Restore;
    own.build = session.build;
    own.userSid = session.userSid;
    own.boxes = choice.journal.header->boxes;
    own.restores = choice.id;
    JournalWriter writer(own, [&] { return session.openOwnJournal(id); });
    const RestoreOptions options{force, dryRun, session.userSid, id};
    return RestoreRun(choice.journal, session.system, session.actions, dryRun ? nullptr : &writer, options);
}

int RunRestore(const RestoreRequest& request, RestoreSession& session, Output& out, Output& err) {
    // Held until the session ends: no run may change the machine or the journals meanwhile.
    switch (session.journals.TakeLock(JournalStore::LockFor::Restore)) {
    case JournalStore::Lock::Taken: break;
    case JournalStore::Lock::Busy: err << ToUtf8(kAnotherRunInProgress) << '\n'; return 3;
    case JournalStore::Lock::Failed: Say(err, L"the run lock could not be taken; nothing was changed"); return 1;
    }
    const RestoreChoice choice = ChooseRestore(request.id, session.journals);
    if (choice.status != 0) {
        Say(err, choice.message);
        return choice.status;
    }
    const RestoreResult result = RestoreChosen(choice, session, request.force, request.dryRun);

    std::string lines;
    for (const RestoreLine& line : result.lines) lines += ToUtf8(RestoreLineText(line)) + "\n";
    out << lines;
    out.Flush();
    for (const RestoreLine& line : result.lines) {
        if (line.detail.empty() || line.outcome == RestoreOutcome::Restored || line.outcome == RestoreOutcome::Forced) continue;
        std::wstring what = RestoreLineText(line);
        what.resize(what.rfind(L'\t'));
        std::replace(what.begin(), what.end(), L'\t', L' ');
        Say(err, what + L": " + OutcomeName(line.outcome) + L": " + line.detail);
    }
    if (result.cutLastLine) Say(err, L"the journal's last line was cut off (its run was killed while writing it): ignored");
    if (result.stopped) Say(err, L"the restore's own journal could not be written: it stopped before its next change");
    return result.ExitStatus();
}

}  // namespace vorlisk
