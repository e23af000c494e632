// What the tweaks leave on the machine, read back: the state of a tweak, and the verification of
// a run. Portable: the machine is read only through MachineReads: ReadTarget and the run's own queries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/model/target.h"
#include "engine/model/tweak.h"
#include "engine/run/run.h"

namespace vorlisk {

// The target a step changes and the state it wants there, or none for a step without a lasting
// target (pauses, ending processes, commands the catalogue declares nothing for). `builtText` is
// the step's text as built when it was reached: SetString's data.
std::optional<TargetChange> StepChange(const TweakAction& action, const std::wstring& builtText);

enum class TweakState { Applied, NotApplied, Partly, Unknown, NotApplicable };
const wchar_t* StateName(TweakState state);  // applied, not-applied, partly, unknown, n/a

// The tweak's state from its targets' results: applied when every target that answered yes or no
// answered yes (and one did), not-applied when none answered yes and one no, partly when some
// answered each, unknown when none answered either and one was unreadable, else n/a.
TweakState StateOf(const std::vector<TargetResult>& results);

// One target that the walk reached, read now.
struct TargetReading {
    Target target;
    TargetState current;
    TargetState wanted;  // what the last step that reached it wants
    TargetResult result = TargetResult::NotApplicable;
};

struct TweakStatus {
    const Tweak* tweak = nullptr;
    TweakState state = TweakState::NotApplicable;
    std::vector<TargetReading> targets;  // each once, in the order the walk first reached them
};

// The state of a tweak against what a run of `mode` would leave: walks its undo list (in an undo
// run, when it has one) or its apply list, then its tail, as a run takes them, asking the conditions and
// building the texts through `reads` as a run does, and reads every target reached. Changes
// nothing. With a `scope`, only the tweak's part there (a tweak without one reaches no target: n/a).
TweakStatus ReadTweakStatus(const Tweak& tweak, RunMode mode, MachineReads& reads, std::optional<Scope> scope = std::nullopt);

// The `status --steps` line of a target, TAB-separated: an empty field, the kind, the root (or -),
// the key path or name (or -), the value name (@ for the default value, or -), current, wanted,
// result.
std::wstring StepLine(const TargetReading& reading);
// The target's four fields of that line: kind, root, path or name, value name.
std::wstring TargetFields(const Target& target);

// Reads back the targets of a run's steps and judges the steps by what they left. Where several
// steps of the run reach one target, the last one's wanted state counts for all of them. A step
// that took effect but whose target does not hold fails; a target that reads back unreadable or
// n/a fails nothing. A step that did not take effect is no failure when its target holds, nor a
// command of a tweak whose targets all hold (its result only said whether it started). Steps
// without a target keep their own results. Reads the machine once per distinct target.
std::vector<TweakOutcome> VerifyRun(std::vector<TweakOutcome> outcomes, MachineReads& reads);

}  // namespace vorlisk
