// The catalogue's data model: a tweak is a fixed list of steps bound to one check box.
// Portable: no windows.h here; the steps reach the system only through System (system.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/scope.h"
#include "engine/model/target.h"

namespace vorlisk {

// A text argument: literal pieces around at most one query result, asked when the step runs.
enum class TextQuery {
    None,
    WindowsDriveRoot,   // first three characters of GetWindowsDir, e.g. "C:\"
    RunningImagePath,   // FindRunningImagePath(queryArg), looked up afresh each time
};

struct Text {
    std::wstring before;
    TextQuery query = TextQuery::None;
    std::wstring queryArg;
    std::wstring after;

    Text() = default;
    Text(const wchar_t* literal) : before(literal) {}  // NOLINT: literals read naturally in tables
    Text(std::wstring literal) : before(std::move(literal)) {}  // NOLINT
};

enum class ConditionKind {
    Is64BitOs,
    KeyExists,      // arg: key path below HKCU
    ImageRunning,   // arg: mask; true when FindRunningImagePath(arg) is not empty
};

struct Condition {
    ConditionKind kind;
    std::wstring arg;
};

// Who a hidden command runs as. The desktop shell must never come back elevated.
enum class RunAs { Program, DesktopUser };

enum class ActionKind {
    SetDword,
    SetString,
    DeleteValue,
    RunHidden,
    Pause,
    KillProcessByName,
    AddHostsBlock,
    RemoveHostsBlock,
    If,
    Guarded,
};

struct TweakAction {
    ActionKind kind = ActionKind::Pause;
    RegistryRoot root = RegistryRoot::HKLM;
    std::wstring path;              // registry key path, with its leading backslash
    std::wstring name;              // registry value name ("" = default value)
    std::int32_t value = 0;         // SetDword
    std::uint32_t milliseconds = 0; // Pause
    Text text;                      // SetString data, RunHidden command line, KillProcessByName name
    RunAs runAs = RunAs::Program;   // RunHidden
    Condition condition{ConditionKind::Is64BitOs, {}};  // If
    std::vector<TweakAction> steps;      // If: the true branch; Guarded: the group
    std::vector<TweakAction> otherwise;  // If: the false branch (may be empty)
    std::optional<TargetChange> changes;  // RunHidden: the lasting target the command changes, if any
    std::optional<CommandEffect> effect;  // RunHidden: what else it does, for the run's journal
    // Whom the step acts for, set by its builder. A pause in a group takes the scope of the step
    // before it; a group takes that of its last step, so that a pause after it follows it.
    Scope scope = Scope::Machine;
};

using ActionList = std::vector<TweakAction>;

// The catalogue's step builders, in a namespace of their own: the Windows layer has functions of
// the same names (AddHostsBlock, Is64BitOs, ...) that do the work these only describe.
namespace steps {

Text WithWindowsDriveRoot(std::wstring before, std::wstring after);
Text WithRunningImagePath(std::wstring before, std::wstring mask, std::wstring after);

Condition Is64BitOs();
Condition KeyExists(std::wstring hkcuPath);
Condition ImageRunning(std::wstring mask);

// Registry steps act for the machine below HKLM, for the user below HKCU.
TweakAction SetDword(RegistryRoot root, std::wstring path, std::wstring name, std::int32_t value);
TweakAction SetString(RegistryRoot root, std::wstring path, std::wstring name, std::wstring text);
TweakAction DeleteValue(RegistryRoot root, std::wstring path, std::wstring name);
// A command without a target names its scope; the others take it from their target or effect.
TweakAction RunHidden(Text commandLine, Scope scope);
TweakAction RunHidden(Text commandLine, TargetChange changes);  // a command that leaves a target in a state
TweakAction RunHidden(Text commandLine, CommandEffect effect);  // one that stops a service or removes for good
TweakAction RunHiddenAsDesktopUser(Text commandLine);  // restarts of explorer.exe: the user's
TweakAction Pause(std::uint32_t milliseconds);
TweakAction KillProcessByName(std::wstring imageName);  // the user's processes
TweakAction AddHostsBlock();  // the machine's hosts file
TweakAction RemoveHostsBlock();
// Groups give each pause in them the scope of the step before it.
TweakAction If(Condition condition, ActionList whenTrue, ActionList whenFalse = {});
TweakAction Guarded(ActionList steps);

}  // namespace steps

constexpr RegistryRoot HKLM = RegistryRoot::HKLM;
constexpr RegistryRoot HKCU = RegistryRoot::HKCU;

// The two builds of the same sources. The x86 build differs only in a few captions, its manifest
// and its refusal to start on a 64-bit system.
enum class BuildVariant { X64, X86 };

#if defined(_WIN32) && !defined(_WIN64)
inline constexpr BuildVariant kThisBuild = BuildVariant::X86;
#else
inline constexpr BuildVariant kThisBuild = BuildVariant::X64;
#endif

// The six pages of the main window, in page order.
enum class TabPage { Tracking = 0, Privacy = 1, General = 2, Advanced = 3, BuiltInApps = 4, ExpertsOnly = 5 };

// Where a box stands in its page's scroll box (x is always 20, height 17).
struct BoxLayout {
    int row = 0;        // display row, from 1
    int y = 0;
    int width = 300;
};

struct Tweak {
    std::wstring Control;      // "CheckBox1" .. "CheckBox144"
    TabPage Tab = TabPage::Tracking;
    std::wstring Caption;      // the x86-64 build's caption
    std::wstring CaptionX86;   // the x86 build's caption where it differs, else empty
    bool DefaultChecked = false;
    ActionList ApplyList;
    ActionList UndoList;
    bool SameInBothModes = false;
    ActionList TailList;
    BoxLayout Layout;
};

// Number N of CheckBoxN.
int BoxNumber(const Tweak& tweak);

}  // namespace vorlisk
