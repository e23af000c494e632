/*
 * Builds each kind of TweakAction, and the conditions and texts that actions carry, as plain
 * values; nothing here runs them. Every builder starts from Make, so a field that its kind does
 * not use keeps TweakAction's default. The RunHidden variants add one member on top of the plain
 * RunHidden. If and Guarded nest whole ActionLists, so steps can be built into trees.
 */
#include "engine/tweak.h"

#include <string>

namespace vorlisk {

namespace {

// Only `kind` is set here; each builder fills just the fields its kind reads.
TweakAction Make(ActionKind kind) {
    TweakAction action;
    action.kind = kind;
    return action;
}

}  // namespace

namespace steps {

// The query is only recorded with the text before and after it; nothing is looked up while
// building.
Text WithWindowsDriveRoot(std::wstring before, std::wstring after) {
    Text text(std::move(before));
    text.query = TextQuery::WindowsDriveRoot;
    text.after = std::move(after);
    return text;
}

// The mask goes into queryArg, the query's one argument; WithWindowsDriveRoot leaves queryArg
// empty.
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
    TweakAction a = Make(ActionKind::SetDword);
    a.root = root;
    a.path = std::move(path);
    a.name = std::move(name);
    a.value = value;
    return a;
}

TweakAction SetString(RegistryRoot root, std::wstring path, std::wstring name, std::wstring text) {
    TweakAction a = Make(ActionKind::SetString);
    a.root = root;
    a.path = std::move(path);
    a.name = std::move(name);
    a.text = Text(std::move(text));
    return a;
}

TweakAction DeleteValue(RegistryRoot root, std::wstring path, std::wstring name) {
    TweakAction a = Make(ActionKind::DeleteValue);
    a.root = root;
    a.path = std::move(path);
    a.name = std::move(name);
    return a;
}

TweakAction RunHidden(Text commandLine) {
    TweakAction a = Make(ActionKind::RunHidden);
    a.text = std::move(commandLine);
    return a;
}

// Each overload builds through the plain RunHidden, so kind and command line are set in one place;
// only the extra member differs.
TweakAction RunHidden(Text commandLine, TargetChange changes) {
    TweakAction a = RunHidden(std::move(commandLine));
    a.changes = std::move(changes);
    return a;
}

TweakAction RunHidden(Text commandLine, CommandEffect effect) {
    TweakAction a = RunHidden(std::move(commandLine));
    a.effect = std::move(effect);
    return a;
}

TweakAction RunHiddenAsDesktopUser(Text commandLine) {
    TweakAction a = RunHidden(std::move(commandLine));
    a.runAs = RunAs::DesktopUser;
    return a;
}

TweakAction Pause(std::uint32_t milliseconds) {
    TweakAction a = Make(ActionKind::Pause);
    a.milliseconds = milliseconds;
    return a;
}

TweakAction KillProcessByName(std::wstring imageName) {
    TweakAction a = Make(ActionKind::KillProcessByName);
    a.text = Text(std::move(imageName));
    return a;
}

TweakAction AddHostsBlock() { return Make(ActionKind::AddHostsBlock); }
TweakAction RemoveHostsBlock() { return Make(ActionKind::RemoveHostsBlock); }

// The true branch goes into `steps` and the false branch into `otherwise`; Guarded reuses `steps`
// for its single list.
TweakAction If(Condition condition, ActionList whenTrue, ActionList whenFalse) {
    TweakAction a = Make(ActionKind::If);
    a.condition = std::move(condition);
    a.steps = std::move(whenTrue);
    a.otherwise = std::move(whenFalse);
    return a;
}

TweakAction Guarded(ActionList steps) {
    TweakAction a = Make(ActionKind::Guarded);
    a.steps = std::move(steps);
    return a;
}

}  // namespace steps

// Skips as many characters as "CheckBox" has (eight) and parses the rest: "CheckBox12" gives 12,
// and "CheckBox3a" gives 3. std::stoi throws when no digits follow, and substr throws when Control
// is shorter than eight characters.
int BoxNumber(const Tweak& tweak) {
    constexpr std::wstring_view prefix = L"CheckBox";
    return std::stoi(tweak.Control.substr(prefix.size()));
}

}  // namespace vorlisk
