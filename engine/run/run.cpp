/*
 * Walks the action lists of the ticked tweaks against a System, step by step, and gathers each
 * tweak's outcome. RunTweaks picks each tweak's list through WalkedList and lets the journal begin
 * it. It then runs that list and the tweak's TailList through RunList and RunAction; If and
 * Guarded nest lists, and every other kind makes one System call. Before each step the optional
 * WriteAhead journal must cover it, and after the step the journal is told of the change; a
 * journal failure or a stop request ends the walk. BuildText, StepText and DescribeAction build a
 * step's text and the line that names it in reports.
 */
#include "engine/run/run.h"

#include "engine/run/state.h"

namespace vorlisk {

// Any root other than HKLM is named HKCU.
const wchar_t* RootName(RegistryRoot root) { return root == RegistryRoot::HKLM ? L"HKLM" : L"HKCU"; }

std::wstring BuildText(const Text& text, MachineReads& reads) {
    switch (text.query) {
    case TextQuery::None:
        return text.before + text.after;
    case TextQuery::WindowsDriveRoot:
        // The first three characters of the Windows folder: C:\Windows gives C:\.
        return text.before + reads.GetWindowsDir().substr(0, 3) + text.after;
    case TextQuery::RunningImagePath:
        // The query's answer is spliced between `before` and `after`.
        return text.before + reads.FindRunningImagePath(text.queryArg) + text.after;
    }
    return text.before + text.after;
}

std::wstring StepText(const TweakAction& a, MachineReads& reads) {
    switch (a.kind) {
    case ActionKind::SetString:
    case ActionKind::RunHidden:
    // Only these kinds carry text; for the rest no query is asked.
    case ActionKind::KillProcessByName: return BuildText(a.text, reads);
    default: return {};
    }
}

std::wstring DescribeAction(const TweakAction& a, const std::wstring& builtText) {
    const std::wstring key = std::wstring(RootName(a.root)) + a.path;
    switch (a.kind) {
    // Example: root HKCU, path \Software\A, name B and value 1 give SetDword HKCU\Software\A "B" =
    // 1.
    case ActionKind::SetDword: return L"SetDword " + key + L" \"" + a.name + L"\" = " + std::to_wstring(a.value);
    case ActionKind::SetString: return L"SetString " + key + L" \"" + a.name + L"\" = \"" + builtText + L"\"";
    case ActionKind::DeleteValue: return L"DeleteValue " + key + L" \"" + a.name + L"\"";
    case ActionKind::RunHidden: return L"RunHidden " + builtText;
    case ActionKind::Pause: return L"Pause " + std::to_wstring(a.milliseconds);
    case ActionKind::KillProcessByName: return L"KillProcessByName " + builtText;
    case ActionKind::AddHostsBlock: return L"AddHostsBlock";
    case ActionKind::RemoveHostsBlock: return L"RemoveHostsBlock";
    case ActionKind::If: return L"If";
    case ActionKind::Guarded: return L"Guarded";
    }
    return {};
}

namespace {

// What every step of one walk shares.
struct Walk {
    System& system;
    // Null when no write-ahead journal is kept; every journal call below is skipped then.
    WriteAhead* journal;
    const std::function<bool()>& stopRequested;

    // An empty stopRequested counts as no stop.
    bool StopNow() const { return stopRequested && stopRequested(); }
};

// A step that was not made because the journal could not cover it: no read-back forgives it.
void ReportUncovered(const WriteAhead& journal, TweakOutcome& outcome) {
    // The journal's description of the step it could not cover becomes both a failed step and a
    // report that took no effect and names no target.
    outcome.failedSteps.push_back(journal.Uncovered());
    outcome.reports.push_back({journal.Uncovered(), false, false, std::nullopt});
}

void RunList(const ActionList& list, const Walk& walk, TweakOutcome& outcome);

void RunAction(const TweakAction& a, const Walk& walk, TweakOutcome& outcome) {
    System& system = walk.system;
    WriteAhead* journal = walk.journal;
    if (a.kind == ActionKind::If) {
        // The condition is read through the System when the If is reached, and only the chosen
        // branch runs.
        RunList(ConditionHolds(a.condition, system) ? a.steps : a.otherwise, walk, outcome);
        return;
    }
    // Reports and failures gathered before the error stay in `outcome`.
    if (a.kind == ActionKind::Guarded) {
        try {
            RunList(a.steps, walk, outcome);
        } catch (...) {
            // A guarded group's error ends the group, silently; the list goes on after it.
        }
        return;
    }
    // Only leaf steps check for a stop, so an If or Guarded is entered and the check falls on its
    // first step.
    if (walk.StopNow()) {
        outcome.stopped = true;
        return;
    }
    // The text, and any query it needs, is built before the journal covers the step, so the
    // journal sees the same text the step then uses.
    const std::wstring text = StepText(a, system);
    // An uncovered step is not made at all.
    if (journal && !journal->Cover(a, text, system)) return ReportUncovered(*journal, outcome);
    // Pause and KillProcessByName return nothing, so they count as having taken effect.
    bool tookEffect = true;
    switch (a.kind) {
    case ActionKind::SetDword: tookEffect = system.SetDword(a.root, a.path, a.name, a.value); break;
    case ActionKind::SetString: tookEffect = system.SetString(a.root, a.path, a.name, text); break;
    case ActionKind::DeleteValue: tookEffect = system.DeleteValue(a.root, a.path, a.name); break;
    case ActionKind::RunHidden: tookEffect = system.RunHidden(text, a.runAs); break;
    case ActionKind::Pause: system.Pause(a.milliseconds); break;
    case ActionKind::KillProcessByName: system.KillProcessByName(text); break;
    case ActionKind::AddHostsBlock: tookEffect = system.AddHostsBlock(); break;
    case ActionKind::RemoveHostsBlock: tookEffect = system.RemoveHostsBlock(); break;
    case ActionKind::If:
    case ActionKind::Guarded: break;
    }
    std::optional<TargetChange> change = StepChange(a, text);
    // A report is kept only for a failed step or one whose change names a target; other successful
    // steps leave no trace in `outcome`.
    if (!tookEffect || change) {
        std::wstring step = DescribeAction(a, text);
        if (!tookEffect) outcome.failedSteps.push_back(step);
        outcome.reports.push_back({std::move(step), tookEffect, a.kind == ActionKind::RunHidden, std::move(change)});
    }
    // The journal is told after the step, also when the step failed.
    if (journal && !journal->AfterChange(a, system)) ReportUncovered(*journal, outcome);
}

// Runs one list; its failed steps and the steps that name a target are added to `outcome`.
void RunList(const ActionList& list, const Walk& walk, TweakOutcome& outcome) {
    for (const TweakAction& action : list) {
        RunAction(action, walk, outcome);
        // A stop or a journal failure ends this list and, through the same check in every
        // enclosing list, the whole walk.
        if (outcome.stopped || (walk.journal && walk.journal->Failed())) return;
    }
}

}  // namespace

std::optional<ActionList> WalkedList(const Tweak& tweak, RunMode mode, std::optional<Scope> scope) {
    // A tweak that is the same in both modes walks its ApplyList also when undoing.
    const bool undo = mode == RunMode::Undo && !tweak.SameInBothModes;
    const ActionList& list = undo ? tweak.UndoList : tweak.ApplyList;
    if (!scope) return list;
    // A tweak without any step in the scope is skipped whole: no beforeTweak call and no outcome.
    if (!HoldsStepIn(tweak, *scope)) return std::nullopt;
    return InScope(list, *scope);
}

std::vector<TweakOutcome> RunTweaks(const std::vector<const Tweak*>& tweaks, System& system,
                                    const RunObserver& observer, RunMode mode, WriteAhead* journal,
                                    std::optional<Scope> scope) {
    const Walk walk{system, journal, observer.stopRequested};
    std::vector<TweakOutcome> outcomes;
    for (const Tweak* tweak : tweaks) {
        // Unticked tweaks leave no outcome.
        if (!observer.isTicked(*tweak)) continue;
        const std::optional<ActionList> walked = WalkedList(*tweak, mode, scope);
        if (!walked) continue;
        const ActionList& list = *walked;
        if (observer.beforeTweak) observer.beforeTweak(*tweak);
        TweakOutcome outcome{tweak, {}, {}};
        if (walk.StopNow()) {
            outcome.stopped = true;  // before its journal lines: nothing of it is read or written
        } else if (journal && !journal->BeginTweak(*tweak, list, tweak->TailList, system)) {
            ReportUncovered(*journal, outcome);
        } else {
            RunList(list, walk, outcome);
            // TailList follows unless the walked list was stopped or the journal failed.
            if (!outcome.stopped && (!journal || !journal->Failed())) RunList(tweak->TailList, walk, outcome);
        }
        // afterTweak sees every outcome, also a stopped or uncovered one, before the walk may end.
        if (observer.afterTweak) observer.afterTweak(outcome);
        const bool stopped = outcome.stopped;
        outcomes.push_back(std::move(outcome));
        // A stop ends the walk once this tweak's outcome is kept.
        if (stopped) break;
        if (journal && journal->Failed()) break;  // nothing more may change without its line
    }
    return outcomes;
}

}  // namespace vorlisk
