/*
 * Writes a run's journal ahead of its changes, one tweak at a time. BeginTweak gathers the changes
 * of the steps outside any condition in `list` and `tail`; Journal merges them per target and
 * drops those this tweak already covers; JournalNow, through the runner, reads each target's prior
 * state with Read, adds the lines and flushes once, and only then records them in covered_. Cover
 * does the same for a single step when it is reached, and AfterChange adds a HostsLeft line after
 * a hosts step. Any failure sets failed_ for good, after which every later call refuses and
 * uncovered_ names the step.
 */
#include "engine/journal/run_journal.h"

#include <algorithm>
#include <utility>

#include "engine/base/checksum.h"
#include "engine/hosts/hosts_block.h"
#include "engine/journal/journal_store.h"
#include "engine/model/step_walk.h"
#include "engine/run/run.h"
#include "engine/run/state.h"

namespace vorlisk {

namespace {

// The journal entry for a changed target's kind; a package target becomes a PackageRemoved line.
JournalEntry EntryOf(TargetKind kind) {
    switch (kind) {
    case TargetKind::Value: return JournalEntry::Value;
    case TargetKind::Hosts: return JournalEntry::Hosts;
    case TargetKind::Service: return JournalEntry::Service;
    case TargetKind::Task: return JournalEntry::Task;
    case TargetKind::Package: return JournalEntry::PackageRemoved;
    case TargetKind::Rule: return JournalEntry::Rule;
    case TargetKind::Hibernation: return JournalEntry::Hibernation;
    }
    // Reached only for a value outside the enum's named cases.
    return JournalEntry::Value;
}

// A target as its journal line reads back: only values and deleted keys keep a root.
Target AsJournalled(JournalEntry entry, Target target) {
    if (entry != JournalEntry::Value && entry != JournalEntry::KeyDeleted) target.root = RegistryRoot::HKLM;
    return target;
}

// A change that no restore can undo names its target by path alone.
Target PathTarget(std::wstring path) { return {TargetKind::Value, RegistryRoot::HKLM, std::move(path), {}}; }

// Only a known state with no value and the word "absent" counts; an unreadable state or any other
// word does not.
bool IsAbsent(const TargetState& state) {
    return state.kind == TargetState::Kind::Known && !state.value && state.word == L"absent";
}

// Conditional steps, and steps whose data is asked of the machine, wait until they are reached.
void CollectUnconditional(const ActionList& list, std::vector<RunJournal::Change>& changes,
                          const TweakAction*& first) {
    // Branches::None leaves out the steps under a condition; Cover journals those when the run
    // reaches them.
    VisitSteps(list, Branches::None, [&](const TweakAction& a) {
        // A SetString whose data is asked of the machine has no text until it is reached, so it
        // waits for Cover.
        if (a.kind == ActionKind::SetString && a.text.query != TextQuery::None) return;
        // The text here is the step's fixed parts alone, with nothing built between them.
        std::vector<RunJournal::Change> own = RunJournal::ChangesOf(a, a.text.before + a.text.after);
        // The earliest step that changes anything, so a failed write in BeginTweak is reported
        // against it.
        if (!own.empty() && !first) first = &a;
        changes.insert(changes.end(), own.begin(), own.end());
    });
}

}  // namespace

// header_ is declared before writer_, so it copies `header` before the writer moves it away;
// reordering those members would leave header_ empty.
RunJournal::RunJournal(JournalHeader header, JournalTime id, JournalWriter::Opener open, SideWriter writeSide)
    : header_(header), id_(id), writer_(std::move(header), std::move(open)), writeSide_(std::move(writeSide)) {}

// The step's own target comes first (when StepChange finds one), then the lines for its command's
// side effect.
std::vector<RunJournal::Change> RunJournal::ChangesOf(const TweakAction& step, const std::wstring& builtText) {
    std::vector<Change> changes;
    if (std::optional<TargetChange> change = StepChange(step, builtText)) {
        const JournalEntry entry = EntryOf(change->target.kind);
        changes.push_back({entry, AsJournalled(entry, std::move(change->target)), std::move(change->wanted), false});
    }
    if (!step.effect) return changes;
    const std::wstring& path = step.effect->path;
    switch (step.effect->kind) {
    case CommandEffect::Kind::StopsService:
        // A stop leaves the start type alone, so no intended state; Read fills it from the prior
        // state.
        changes.push_back({JournalEntry::Service, {TargetKind::Service, RegistryRoot::HKLM, path, {}}, std::nullopt, true});
        break;
    case CommandEffect::Kind::DeletesFolder:
        // Deletions and the OneDrive uninstall name only a path and want it absent; no restore
        // brings these back.
        changes.push_back({JournalEntry::FolderDeleted, PathTarget(path), Absent(), false});
        break;
    case CommandEffect::Kind::DeletesFiles:
        changes.push_back({JournalEntry::FileDeleted, PathTarget(path), Absent(), false});
        break;
    case CommandEffect::Kind::DeletesClassesKey:
        // HKEY_CLASSES_ROOT merges the user's classes over the machine's: the key goes from either.
        for (const RegistryRoot root : {RegistryRoot::HKCU, RegistryRoot::HKLM})
            changes.push_back({JournalEntry::KeyDeleted, {TargetKind::Value, root, L"\\Software\\Classes" + path, {}},
                               Absent(), false});
        break;
    case CommandEffect::Kind::UninstallsOneDrive:
        changes.push_back({JournalEntry::OneDriveUninstalled, PathTarget(path), Absent(), false});
        break;
    }
    return changes;
}

bool RunJournal::IsCovered(const Change& change) const {
    // The hosts file's copy is the one from before the run's first change to it.
    if (change.entry == JournalEntry::Hosts) return hosts_.has_value();
    // A covered service line covers a later stop only if it noted the running state; a line for a
    // start-type change (stops false) followed by a stopping step journals the service again to
    // note whether it ran.
    return std::any_of(covered_.begin(), covered_.end(), [&](const Covered& c) {
        return c.entry == change.entry && SameTarget(c.target, change.target) && (c.running || !change.stops);
    });
}

// Builds the line from the change, then fills the prior state per entry; nothing returned means no
// line is written for this change.
std::optional<JournalRecord> RunJournal::Read(const Change& change, MachineReads& reads) {
    JournalRecord r;
    r.box = box_;
    r.entry = change.entry;
    r.target = change.target;
    r.intended = change.intended.value_or(TargetState{});
    const Target& t = change.target;
    switch (change.entry) {
    case JournalEntry::Value:
        r.prior = reads.ReadTarget(t);
        // A restore removes only the keys that the run made.
        if (IsAbsent(r.prior)) r.deepestExistingKey = reads.DeepestExistingKey(t.root, t.path);
        break;
    case JournalEntry::Service: {
        r.prior = reads.ReadTarget(t);
        // A stop alone leaves the start type as it was; one that cannot be read gives no line to put back.
        if (!change.intended) {
            // Unknown prior start type: nothing to put back, so no line.
            if (r.prior.kind != TargetState::Kind::Known) return std::nullopt;
            r.intended = r.prior;
        }
        // Delayed start and running are read only for a service whose start type was read.
        if (r.prior.kind == TargetState::Kind::Known) {
            const ServiceDetails details = reads.ReadServiceDetails(t.path);
            r.delayedStart = details.delayedStart;
            if (change.stops) r.running = details.running;
        }
        break;
    }
    case JournalEntry::Rule: {
        // The state and the rules from one reading, so that they agree.
        const auto rules = reads.ReadRules(t.path);
        // No reading gives Unreadable, an empty list Absent, any rules present.
        r.prior = !rules ? Unreadable() : rules->empty() ? Absent() : Word(L"present");
        if (rules) r.rules = *rules;
        break;
    }
    case JournalEntry::Hosts: {
        bool missing = false;
        const std::optional<std::string> bytes = reads.ReadHostsFile(missing);
        // Bytes read: present when they hold the block, absent otherwise; no bytes because the
        // file is missing: absent; any other failed read: unreadable.
        r.prior = bytes ? (HoldsHostsBlock(*bytes) ? Word(L"present") : Absent()) : missing ? Absent() : Unreadable();
        if (bytes) {
            // The copy is named after the run's id; IsCovered answers true once hosts_ is set, so
            // it is taken once per run.
            r.sideFile = HostsSideFileName(id_);
            r.sha256 = Sha256Hex(*bytes);
            // A copy that cannot be written drops the line, and JournalNow then fails the whole
            // batch.
            if (!writeSide_(r.sideFile, *bytes)) return std::nullopt;
        }
        break;
    }
    case JournalEntry::KeyDeleted: {
        const auto deepest = reads.DeepestExistingKey(t.root, t.path);
        // The deepest existing key being the path itself means the key is there; a shallower one
        // means it is absent.
        r.prior = !deepest ? Unreadable() : *deepest == t.path ? Word(L"present") : Absent();
        break;
    }
    case JournalEntry::FolderDeleted:
    case JournalEntry::FileDeleted:
    case JournalEntry::OneDriveUninstalled:
        // Not read: nothing can bring them back, and the line says what went.
        r.prior = Unreadable();
        break;
    default:  // task, hibernation, package
        r.prior = reads.ReadTarget(t);
        break;
    }
    return r;
}

// The answer is whatever `work` set by the time RunThrough returns; false if it never ran.
bool RunJournal::Run(const std::function<bool()>& work) {
    bool done = false;
    RunThrough(runner_, [&] { done = work(); });
    return done;
}

bool RunJournal::Journal(const std::vector<Change>& changes, MachineReads& reads) {
    // One line per target: a later step's wanted state, a stop anywhere in the list.
    std::vector<Change> merged;
    for (const Change& change : changes) {
        if (IsCovered(change)) continue;
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const Change& m) {
            return m.entry == change.entry && SameTarget(m.target, change.target);
        });
        if (same == merged.end()) {
            merged.push_back(change);
            continue;
        }
        // A later step's wanted state replaces an earlier one (set to 1, then to 0: one line
        // wanting 0); a stop in any of them marks the line as stopping.
        if (change.intended) same->intended = change.intended;
        same->stops = same->stops || change.stops;
    }
    // All covered already: success without touching the writer.
    return merged.empty() || Run([&] { return JournalNow(merged, reads); });
}

bool RunJournal::JournalNow(const std::vector<Change>& merged, MachineReads& reads) {
    for (const Change& change : merged) {
        std::optional<JournalRecord> record = Read(change, reads);
        if (!record) {
            // The hosts file's copy could not be kept: the change would go uncovered.
            if (change.entry == JournalEntry::Hosts) return false;
            // Any other change that yields no line is skipped without failing the batch.
            continue;
        }
        writer_.Add(*record);
        // Kept for NoteHostsLeft, and marks the hosts copy as taken.
        if (change.entry == JournalEntry::Hosts) hosts_ = std::move(*record);
    }
    // Nothing is counted as covered unless the flush succeeded, so a failed batch is read again on
    // the next attempt.
    if (!writer_.Flush()) return false;
    // Every merged change is marked, including those Read skipped, so they are not read again
    // within this tweak.
    for (const Change& change : merged) covered_.push_back({change.entry, change.target, change.stops});
    return true;
}

bool RunJournal::Fail(const TweakAction& step, const std::wstring& builtText, const wchar_t* why) {
    failed_ = true;
    // The step's description with the reason appended, reported as a failed step.
    uncovered_ = DescribeAction(step, builtText) + why;
    return false;
}

bool RunJournal::BeginTweak(const Tweak& tweak, const ActionList& list, const ActionList& tail, MachineReads& reads) {
    // Coverage is per tweak: the box and the covered list reset before the failed_ check.
    box_ = tweak.Control;
    covered_.clear();
    if (failed_) return false;
    std::vector<Change> changes;
    const TweakAction* first = nullptr;
    CollectUnconditional(list, changes, first);
    CollectUnconditional(tail, changes, first);
    if (changes.empty() || Journal(changes, reads)) return true;
    // `first` is set whenever `changes` is not empty, since every change came from some step.
    return Fail(*first, first->text.before + first->text.after, L" (not made: the run's journal could not be written)");
}

bool RunJournal::Cover(const TweakAction& step, const std::wstring& builtText, MachineReads& reads) {
    // Once the journal has failed, every later step fails with the same reason without being
    // journalled.
    if (failed_) return Fail(step, builtText, L" (not made: the run's journal could not be written)");
    if (Journal(ChangesOf(step, builtText), reads)) return true;
    return Fail(step, builtText, L" (not made: the run's journal could not be written)");
}

bool RunJournal::AfterChange(const TweakAction& step, MachineReads& reads) {
    // Only a hosts step, after a hosts line was written, gets a HostsLeft line; other steps just
    // report whether the journal still stands.
    if (failed_ || !hosts_ || (step.kind != ActionKind::AddHostsBlock && step.kind != ActionKind::RemoveHostsBlock))
        return !failed_;
    if (Run([&] { return NoteHostsLeft(step, reads); })) return true;
    return Fail(step, {}, L" (made, but the run's journal could not note what it left)");
}

bool RunJournal::NoteHostsLeft(const TweakAction& step, MachineReads& reads) {
    bool missing = false;
    const std::optional<std::string> bytes = reads.ReadHostsFile(missing);
    // Hosts file not readable after the step: no line, and not a failure.
    if (!bytes) return true;  // nothing to compare a later restore with
    // The run's hosts line with its target and prior state, turned into a HostsLeft line; the side
    // file is cleared, since only the first line names the copy.
    JournalRecord left = *hosts_;
    left.box = box_;
    left.entry = JournalEntry::HostsLeft;
    left.intended = StepChange(step, {})->wanted;
    left.sideFile.clear();
    left.sha256 = Sha256Hex(*bytes);
    writer_.Add(left);
    return writer_.Flush();
}

}  // namespace vorlisk
