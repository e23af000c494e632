/*
 * Lists the journals of a folder and picks the run a restore puts back, then runs that restore as
 * a run of its own. Run ids come only from file names in the JournalStore, so a requested id is
 * accepted only if a journal file bears it. ChooseRestore reads and checks the chosen journal, and
 * RestoreChosen takes its result, gives the restore a fresh id after every name in the folder and
 * hands the work to RestoreRun or RestoreDryRun.
 */
#include "engine/journal/choose_run.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/journal/journal_store.h"

namespace vorlisk {

namespace {

// The ids of the journals in the folder, by their file names alone.
std::vector<std::wstring> RunIds(JournalStore& journals) {
    std::vector<std::wstring> ids;
    for (const std::wstring& name : journals.Names()) {
        const std::optional<std::wstring> id = JournalNameStem(name);
        // Only stems that pass IsRunId count, so a requested id that is not exactly one of these,
        // such as a path, is refused as unknown.
        if (id && IsRunId(*id)) ids.push_back(*id);
    }
    return ids;
}

std::optional<std::wstring> DefaultRun(JournalStore& journals, const std::vector<std::wstring>& ids) {
    std::vector<JournalSummary> runs;
    for (const std::wstring& id : ids) {
        const std::optional<std::string> bytes = journals.Read(JournalFileName(id));
        if (!bytes) continue;
        JournalContents contents = ReadJournal(*bytes);
        // A journal whose first line does not read as a header cannot be the default, and a
        // journal that cannot be read is skipped.
        if (contents.header) runs.push_back({id, std::move(*contents.header)});
    }
    return NewestUnrestoredRun(runs);
}

}  // namespace

bool IsRunId(const std::wstring& id) {
    const std::optional<JournalTime> time = ParseJournalId(id);
    // A round trip: the id must parse and format back to the same text, which rejects a trailing
    // extension, non-ASCII text and out-of-range fields.
    return time && JournalId(*time) == id;
}

std::vector<RunListing> ListRuns(JournalStore& journals) {
    std::vector<RunListing> runs;
    for (const std::wstring& name : journals.Names()) {
        const std::optional<std::wstring> id = JournalNameStem(name);
        if (!id) continue;
        if (const auto start = ParseJournalId(name)) runs.push_back({*id, *start, {}, false});
    }
    // Ids are start times of fixed width: their order is the order of time.
    std::sort(runs.begin(), runs.end(), [](const RunListing& a, const RunListing& b) { return a.id > b.id; });
    // Runs are now newest first; a journal that cannot be read keeps empty contents but is still
    // listed.
    for (RunListing& run : runs)
        if (const auto bytes = journals.Read(JournalFileName(run.id))) run.contents = ReadJournal(*bytes);
    for (RunListing& run : runs)
        run.restored = std::any_of(runs.begin(), runs.end(), [&](const RunListing& other) {
            const JournalHeader* h = other.contents && other.contents->header ? &*other.contents->header : nullptr;
            return h && h->kind == RunKind::Restore && h->restores == run.id;
        });
    return runs;
}

RestoreChoice ChooseRestore(const std::wstring& requested, JournalStore& journals, const std::vector<const Tweak*>& catalogue) {
    const std::vector<std::wstring> ids = RunIds(journals);
    std::wstring id = requested;
    if (id.empty()) {
        const std::optional<std::wstring> newest = DefaultRun(journals, ids);
        if (!newest) return {RestoreRefusal::NoRun, L"there is no run to restore", {}, {}};
        id = *newest;
    } else if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        return {RestoreRefusal::UnknownId, L"no run has the id " + id, id, {}};
    }
    const std::optional<std::string> bytes = journals.Read(JournalFileName(id));
    if (!bytes) return {RestoreRefusal::Unreadable, L"the journal " + id + L" cannot be read or is not to be trusted; nothing was changed", id, {}};
    JournalContents journal = ReadJournal(*bytes);
    if (const std::optional<std::wstring> reason = RefusalOf(journal, catalogue))
        return {RestoreRefusal::Refused, L"the journal " + id + L" is refused, nothing was changed: " + *reason, id, {}};
    return {RestoreRefusal::None, {}, id, std::move(journal)};
}

RestoreResult RestoreChosen(const RestoreChoice& choice, RestoreSession& session, bool force, bool dryRun) {
    JournalHeader own;
    own.start = session.now();
    // Strictly later than every journal or hosts copy already in the folder, so the restore's id
    // sorts after all of them.
    const JournalTime id = NextJournalId(own.start, session.journals.Names());
    own.kind = RunKind::Restore;
    own.build = session.build;
    own.userSid = session.userSid;
    // The chosen journal's header is read directly, so the choice must carry one.
    own.boxes = choice.journal.header->boxes;
    own.restores = choice.id;
    const RestoreOptions options{force, session.userSid, id};
    // The hosts copy that the run kept is a file of the folder, trusted as its journal is.
    const RestoreReads reads{session.reads, [&](const std::wstring& name) { return session.journals.Read(name); }};
    // A dry run returns before the writer exists, so no journal file is opened.
    if (dryRun) return RestoreDryRun(choice.journal, reads, options);
    // The writer calls openOwnJournal only when it first flushes records.
    JournalWriter writer(own, [&] { return session.openOwnJournal(id); });
    return RestoreRun(choice.journal, reads, {session.machine, session.actions, &writer}, options);
}

}  // namespace vorlisk
