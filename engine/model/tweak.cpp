/*
 * Builds the values the catalogue is written in: each builder fills only the TweakAction fields
 * its kind uses and gives the step a scope, taken from the registry root, from a target or effect,
 * or fixed by the kind. The group builders first let every pause inside a branch take the scope of
 * the step before it, then give the group the scope of its last step. BoxNumber reads a tweak's
 * number back out of its control name.
 */
#include "engine/model/tweak.h"

#include <optional>
#include <string>

namespace vorlisk {

namespace {

// Starts from a default TweakAction, so the fields a kind does not use keep their defaults (HKLM,
// empty path, empty text).
TweakAction Make(ActionKind kind, Scope scope) {
    TweakAction action;
    action.kind = kind;
    action.scope = scope;
    return action;
}

// The scope of a list's last step: what a pause after it takes.
std::optional<Scope> LastScope(const ActionList& list) {
    // Nothing for an empty list, so the caller picks the fallback.
    if (list.empty()) return std::nullopt;
    return list.back().scope;
}

// A pause acts for whom the step before it acted: it waits for that step's work to settle.
void PausesFollow(ActionList& list) {
    // Begins at 1: a leading pause has no step before it and keeps the Machine scope Pause gave
    // it. Going forward lets a run of pauses chain: in [SetDword HKCU, Pause, Pause] the second
    // pause copies the first's already updated User scope.
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].kind == ActionKind::Pause) list[i].scope = list[i - 1].scope;
}

}  // namespace

namespace steps {

Text WithWindowsDriveRoot(std::wstring before, std::wstring after) {
    Text text(std::move(before));
    text.query = TextQuery::WindowsDriveRoot;
    text.after = std::move(after);
    return text;
}

// Only the mask is stored; the path is looked up each time the step runs.
Text WithRunningImagePath(std::wstring before, std::wstring mask, std::wstring after) {
    Text text(std::move(before));
    text.query = TextQuery::RunningImagePath;
    text.queryArg = std::move(mask);
    text.after = std::move(after);
    return text;
}

Condition Is64BitOs() { return {ConditionKind::Is64BitOs, {}}; }
Condition KeyExists(std::wstring hkcuPath) { return {ConditionKind::KeyExists, std::move(hkcuPath)}; }
Condition ImageRunning(std::wstring mask) { return {ConditionKind::ImageRunning, std::move(mask)}; }

TweakAction SetDword(RegistryRoot root, std::wstring path, std::wstring name, std::int32_t value) {
    TweakAction a = Make(ActionKind::SetDword, ScopeOfRoot(root));
    a.root = root;
    a.path = std::move(path);
    a.name = std::move(name);
    a.value = value;
    return a;
}

// The data is a plain literal, so no query is asked when the step runs.
TweakAction SetString(RegistryRoot root, std::wstring path, std::wstring name, std::wstring text) {
    TweakAction a = Make(ActionKind::SetString, ScopeOfRoot(root));
    a.root = root;
    a.path = std::move(path);
    a.name = std::move(name);
    a.text = Text(std::move(text));
    return a;
}

TweakAction DeleteValue(RegistryRoot root, std::wstring path, std::wstring name) {
    TweakAction a = Make(ActionKind::DeleteValue, ScopeOfRoot(root));
    a.root = root;
    a.path = std::move(path);
    a.name = std::move(name);
    return a;
}

TweakAction RunHidden(Text commandLine, Scope scope) {
    TweakAction a = Make(ActionKind::RunHidden, scope);
    a.text = std::move(commandLine);
    return a;
}

// The scope follows the target the command leaves changed, and the change itself stays on the
// step.
TweakAction RunHidden(Text commandLine, TargetChange changes) {
    TweakAction a = RunHidden(std::move(commandLine), ScopeOfTarget(changes.target));
    a.changes = std::move(changes);
    return a;
}

TweakAction RunHidden(Text commandLine, CommandEffect effect) {
    TweakAction a = RunHidden(std::move(commandLine), ScopeOfEffect(effect));
    a.effect = std::move(effect);
    return a;
}

TweakAction RunHiddenAsDesktopUser(Text commandLine) {
    TweakAction a = RunHidden(std::move(commandLine), Scope::User);
    a.runAs = RunAs::DesktopUser;
    return a;
}

TweakAction Pause(std::uint32_t milliseconds) {
    TweakAction a = Make(ActionKind::Pause, Scope::Machine);  // in a group, the step before it decides
    a.milliseconds = milliseconds;
    return a;
}

TweakAction KillProcessByName(std::wstring imageName) {
    TweakAction a = Make(ActionKind::KillProcessByName, Scope::User);
    a.text = Text(std::move(imageName));
    return a;
}

TweakAction AddHostsBlock() { return Make(ActionKind::AddHostsBlock, Scope::Machine); }
TweakAction RemoveHostsBlock() { return Make(ActionKind::RemoveHostsBlock, Scope::Machine); }

// The scope comes from the true branch's last step, else the false branch's, else Machine: If(c,
// {}, {SetDword HKCU ...}) is a User step.
TweakAction If(Condition condition, ActionList whenTrue, ActionList whenFalse) {
    PausesFollow(whenTrue);
    PausesFollow(whenFalse);
    TweakAction a = Make(ActionKind::If, LastScope(whenTrue).value_or(LastScope(whenFalse).value_or(Scope::Machine)));
    a.condition = std::move(condition);
    a.steps = std::move(whenTrue);
    a.otherwise = std::move(whenFalse);
    return a;
}

TweakAction Guarded(ActionList steps) {
    PausesFollow(steps);
    TweakAction a = Make(ActionKind::Guarded, LastScope(steps).value_or(Scope::Machine));
    a.steps = std::move(steps);
    return a;
}

}  // namespace steps

// Skips the eight characters of "CheckBox" and parses the rest: "CheckBox17" gives 17. substr
// throws std::out_of_range for a shorter name, and stoi throws when no digits follow.
int BoxNumber(const Tweak& tweak) {
    constexpr std::wstring_view prefix = L"CheckBox";
    return std::stoi(tweak.Control.substr(prefix.size()));
}

}  // namespace vorlisk
