/*
 * Carries out step lists against a System and gathers what each ticked tweak did. RunTweaks walks
 * the tweaks in order and runs the apply or undo list, then the tail list; RunList hands each step
 * to RunAction. RunAction builds any text argument at run time, calls the matching System
 * operation, and reports the step when it failed or when StepChange names a target it changes. If
 * and Guarded recurse through RunList into the same outcome, so nested steps report alongside
 * top-level ones.
 */
#include "engine/run.h"

#include "engine/state.h"

namespace vorlisk {

// Any root other than HKLM prints as HKCU.
const wchar_t* RootName(RegistryRoot root) { return root == RegistryRoot::HKLM ? L"HKLM" : L"HKCU"; }

// Joins the literal pieces around a value asked now: with Windows in C:\Windows, before "" and
// after "Temp" give "C:\Temp". A running-image lookup that finds nothing leaves just before plus
// after.
std::wstring BuildText(const Text& text, System& system) {
    switch (text.query) {
    case TextQuery::None:
        return text.before + text.after;
    case TextQuery::WindowsDriveRoot:
        return text.before + system.GetWindowsDir().substr(0, 3) + text.after;
    case TextQuery::RunningImagePath:
        return text.before + system.FindRunningImagePath(text.queryArg) + text.after;
    }
    return text.before + text.after;
}

// The key is built for every kind but read only by the registry kinds; the text kinds show the
// built text. SetDword at HKLM \A, name X, value 1 reads: SetDword HKLM\A "X" = 1.
std::wstring DescribeAction(const TweakAction& a, const std::wstring& builtText) {
    const std::wstring key = std::wstring(RootName(a.root)) + a.path;
    switch (a.kind) {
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

bool ConditionHolds(const Condition& condition, System& system) {
    switch (condition.kind) {
    case ConditionKind::Is64BitOs: return system.Is64BitOs();
    case ConditionKind::KeyExists: return system.KeyExists(condition.arg);
    case ConditionKind::ImageRunning: return !system.FindRunningImagePath(condition.arg).empty();
    }
    return false;
}

namespace {

// tookEffect stays true for Pause, KillProcessByName, If and Guarded, so those report only when
// StepChange names a change. An exception from a system call outside a guarded group leaves this
// list, the tweak and RunTweaks.
void RunAction(const TweakAction& a, System& system, TweakOutcome& outcome) {
    bool tookEffect = true;
    std::wstring text;
    switch (a.kind) {
    case ActionKind::SetDword:
        tookEffect = system.SetDword(a.root, a.path, a.name, a.value);
        break;
    case ActionKind::SetString:
        text = BuildText(a.text, system);
        tookEffect = system.SetString(a.root, a.path, a.name, text);
        break;
    case ActionKind::DeleteValue:
        tookEffect = system.DeleteValue(a.root, a.path, a.name);
        break;
    case ActionKind::RunHidden:
        text = BuildText(a.text, system);
        tookEffect = system.RunHidden(text, a.runAs);
        break;
    case ActionKind::Pause:
        system.Pause(a.milliseconds);
        break;
    case ActionKind::KillProcessByName:
        text = BuildText(a.text, system);
        system.KillProcessByName(text);
        break;
    case ActionKind::AddHostsBlock:
        tookEffect = system.AddHostsBlock();
        break;
    case ActionKind::RemoveHostsBlock:
        tookEffect = system.RemoveHostsBlock();
        break;
    case ActionKind::If:
        // The branch is chosen when the step runs; an empty otherwise list runs nothing.
        RunList(ConditionHolds(a.condition, system) ? a.steps : a.otherwise, system, outcome);
        break;
    case ActionKind::Guarded:
        try {
            RunList(a.steps, system, outcome);
        } catch (...) {
            // A guarded group's error ends the group, silently; the list goes on after it.
        }
        break;
    }
    std::optional<TargetChange> change = StepChange(a, text);
    // A step that worked and changes no target leaves no report; a failed one goes into both
    // failedSteps and reports.
    if (tookEffect && !change) return;
    std::wstring step = DescribeAction(a, text);
    if (!tookEffect) outcome.failedSteps.push_back(step);
    outcome.reports.push_back({std::move(step), tookEffect, a.kind == ActionKind::RunHidden, std::move(change)});
}

}  // namespace

void RunList(const ActionList& list, System& system, TweakOutcome& outcome) {
    for (const TweakAction& action : list) RunAction(action, system, outcome);
}

// isTicked is called unchecked, so it must be set; the two notices are optional. Undo mode runs
// UndoList unless SameInBothModes, the tail list runs in both modes, and only ticked tweaks get an
// outcome, in input order.
std::vector<TweakOutcome> RunTweaks(const std::vector<const Tweak*>& tweaks, System& system,
                                    const RunObserver& observer, RunMode mode) {
    std::vector<TweakOutcome> outcomes;
    for (const Tweak* tweak : tweaks) {
        if (!observer.isTicked(*tweak)) continue;
        if (observer.beforeTweak) observer.beforeTweak(*tweak);
        TweakOutcome outcome{tweak, {}, {}};
        const bool undo = mode == RunMode::Undo && !tweak->SameInBothModes;
        RunList(undo ? tweak->UndoList : tweak->ApplyList, system, outcome);
        RunList(tweak->TailList, system, outcome);
        if (observer.afterTweak) observer.afterTweak(outcome);
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace vorlisk
