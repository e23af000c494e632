/*
 * Reads back what a tweak or a run leaves on the machine and judges it. ReadTweakStatus walks the
 * steps a run would take (WalkedList, then the tail) through VisitTakenSteps and turns each into a
 * target and wanted state with StepChange. It merges repeated targets, reads each one through
 * MachineReads and folds the results with StateOf. VerifyRun merges the targets of every outcome's
 * reports across the whole run, reads each distinct one once, then rebuilds each outcome's
 * failedSteps from those readings. The field helpers format a reading as a TAB-separated line for
 * status output.
 */
#include "engine/run/state.h"

#include <utility>

namespace vorlisk {

namespace {

Target ValueTarget(const TweakAction& a) { return {TargetKind::Value, a.root, a.path, a.name}; }

// Every hosts step gets this same target; its root, path and name carry nothing, and the line
// fields show "-" for them.
Target HostsTarget() { return {TargetKind::Hosts, RegistryRoot::HKLM, {}, {}}; }

// Index of the entry whose target is `target`, or npos.
template <typename T, typename GetTarget>
std::size_t Find(const std::vector<T>& entries, const Target& target, GetTarget get) {
    // A linear scan with SameTarget; callers add only targets not found, so at most one entry
    // matches.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameTarget(get(entries[i]), target)) return i;
    // The npos value: callers test `at < size()`, which it never passes.
    return static_cast<std::size_t>(-1);
}

const wchar_t* RootField(const Target& t) {
    if (t.kind != TargetKind::Value) return L"-";
    return t.root == RegistryRoot::HKLM ? L"HKLM" : L"HKCU";
}

// Hosts and hibernation targets have no path; every other kind shows its path field.
std::wstring PathField(const Target& t) {
    switch (t.kind) {
    case TargetKind::Hosts:
    case TargetKind::Hibernation: return L"-";
    default: return t.path;
    }
}

std::wstring NameField(const Target& t) {
    if (t.kind != TargetKind::Value) return L"-";
    // An empty value name is the key's default value, shown as "@".
    return t.name.empty() ? L"@" : t.name;
}

}  // namespace

// SetString wants the text as built when the step was reached, not the catalogue's raw text, since
// that text may come from a query. RunHidden yields whatever the catalogue declares for the
// command, which may be nothing.
std::optional<TargetChange> StepChange(const TweakAction& a, const std::wstring& builtText) {
    switch (a.kind) {
    case ActionKind::SetDword: return TargetChange{ValueTarget(a), ValueState(DwordData(a.value))};
    case ActionKind::SetString: return TargetChange{ValueTarget(a), ValueState(StringData(builtText))};
    case ActionKind::DeleteValue: return TargetChange{ValueTarget(a), Absent()};
    case ActionKind::AddHostsBlock: return TargetChange{HostsTarget(), Word(L"present")};
    case ActionKind::RemoveHostsBlock: return TargetChange{HostsTarget(), Absent()};
    case ActionKind::RunHidden: return a.changes;
    default: return std::nullopt;
    }
}

const wchar_t* StateName(TweakState state) {
    switch (state) {
    case TweakState::Applied: return L"applied";
    case TweakState::NotApplied: return L"not-applied";
    case TweakState::Partly: return L"partly";
    case TweakState::Unknown: return L"unknown";
    case TweakState::NotApplicable: return L"n/a";
    }
    return L"?";
}

// Results other than Yes, No and Unreadable are ignored. Examples: {Yes, Unreadable} gives
// Applied, {Yes, No} gives Partly, {Unreadable, NotApplicable} gives Unknown, and an empty list
// gives NotApplicable.
TweakState StateOf(const std::vector<TargetResult>& results) {
    bool yes = false, no = false, unreadable = false;
    for (const TargetResult r : results) {
        yes |= r == TargetResult::Yes;
        no |= r == TargetResult::No;
        unreadable |= r == TargetResult::Unreadable;
    }
    if (yes) return no ? TweakState::Partly : TweakState::Applied;
    if (no) return TweakState::NotApplied;
    return unreadable ? TweakState::Unknown : TweakState::NotApplicable;
}

TweakStatus ReadTweakStatus(const Tweak& tweak, RunMode mode, MachineReads& reads, std::optional<Scope> scope) {
    // Every target the walk reaches, with the state its step wants, in walk order.
    std::vector<TargetChange> reached;
    // The text is built now through `reads`, so a SetString's wanted data matches what a run would
    // write.
    const StepVisit reach = [&](const TweakAction& a) {
        if (std::optional<TargetChange> change = StepChange(a, StepText(a, reads))) reached.push_back(std::move(*change));
    };
    // No list means the tweak has no part in the scope; its tail is then skipped too, so the
    // status stays n/a.
    if (const std::optional<ActionList> list = WalkedList(tweak, mode, scope)) {
        VisitTakenSteps(*list, reads, reach);
        VisitTakenSteps(tweak.TailList, reads, reach);
    }

    TweakStatus status{&tweak, TweakState::NotApplicable, {}};
    // Example: the apply list sets X to 1 and the tail deletes X. Then X is one entry, placed
    // where it was first reached, wanting Absent.
    for (TargetChange& change : reached) {
        const std::size_t at = Find(status.targets, change.target, [](const TargetReading& r) { return r.target; });
        if (at < status.targets.size()) status.targets[at].wanted = std::move(change.wanted);  // the last step counts
        else status.targets.push_back({std::move(change.target), {}, std::move(change.wanted)});
    }
    std::vector<TargetResult> results;
    for (TargetReading& reading : status.targets) {
        // Each distinct target is read once.
        reading.current = reads.ReadTarget(reading.target);
        reading.result = Compare(reading.current, reading.wanted);
        results.push_back(reading.result);
    }
    status.state = StateOf(results);
    return status;
}

std::wstring TargetFields(const Target& t) {
    return std::wstring(KindName(t.kind)) + L"\t" + RootField(t) + L"\t" + PathField(t) + L"\t" + NameField(t);
}

std::wstring StepLine(const TargetReading& r) {
    return L"\t" + TargetFields(r.target) + L"\t" + Spell(r.current) + L"\t" + Spell(r.wanted) + L"\t" +
           ResultName(r.result);
}

std::vector<TweakOutcome> VerifyRun(std::vector<TweakOutcome> outcomes, MachineReads& reads) {
    // Each distinct target once: the last wanted state of the run, and what it reads now.
    struct Reading {
        Target target;
        TargetState wanted, current;
    };
    std::vector<Reading> readings;
    for (const TweakOutcome& outcome : outcomes)
        for (const StepReport& report : outcome.reports) {
            // A report without a change has no target to read back.
            if (!report.change) continue;
            const std::size_t at = Find(readings, report.change->target, [](const Reading& r) { return r.target; });
            // A later step, even one of another tweak, overrides the wanted state. If tweak A sets
            // X to 1 and tweak B sets X to 0, both are judged against 0.
            if (at < readings.size()) readings[at].wanted = report.change->wanted;
            else readings.push_back({report.change->target, report.change->wanted, {}});
        }
    // One machine read per distinct target, after the whole run's wanted states are settled.
    for (Reading& reading : readings) reading.current = reads.ReadTarget(reading.target);
    const auto readingOf = [&](const Target& target) -> const Reading& {
        // Every target asked for here was added in the first pass, so Find does not return npos.
        return readings[Find(readings, target, [](const Reading& r) { return r.target; })];
    };

    for (TweakOutcome& outcome : outcomes) {
        // Settled before judging any step, because a command's verdict depends on all of the
        // tweak's targets.
        bool hasTarget = false, allHold = true;
        for (const StepReport& report : outcome.reports) {
            if (!report.change) continue;
            const Reading& reading = readingOf(report.change->target);
            hasTarget = true;
            allHold = allHold && Compare(reading.current, reading.wanted) == TargetResult::Yes;
        }
        std::vector<std::wstring> failed;
        for (const StepReport& report : outcome.reports) {
            if (!report.change) {
                // Example: a RunHidden that reported it did not start is no failure when the tweak
                // has at least one target and every one reads back as wanted.
                if (!report.tookEffect && !(report.command && hasTarget && allHold)) failed.push_back(report.step);
                continue;
            }
            const Reading& reading = readingOf(report.change->target);
            const TargetResult result = Compare(reading.current, reading.wanted);
            // After a step that took effect, only a No fails it, with the readback added.
            // Unreadable or n/a targets fail nothing.
            if (!report.tookEffect && result != TargetResult::Yes)
                failed.push_back(report.step);
            else if (report.tookEffect && result == TargetResult::No)
                failed.push_back(report.step + L" (reads back " + Spell(reading.current) + L", wanted " +
                                 Spell(reading.wanted) + L")");
        }
        // Replaces whatever failed steps the run recorded, so only these verdicts remain.
        outcome.failedSteps = std::move(failed);
    }
    return outcomes;
}

}  // namespace vorlisk
