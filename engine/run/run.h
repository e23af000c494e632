// The walk of an apply or undo run over the catalogue.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/step_walk.h"
#include "engine/model/system.h"
#include "engine/model/tweak.h"

namespace vorlisk {

// Which list of each ticked tweak a run walks.
enum class RunMode { Apply, Undo };

// A step of a run that either names a target or did not take effect: what verification needs.
struct StepReport {
    std::wstring step;                   // as DescribeAction names it
    bool tookEffect = true;
    bool command = false;                // a RunHidden: its result only says whether it started
    std::optional<TargetChange> change;  // the target it changes and the state it wants there
};

// What became of one ticked tweak: the steps that did not take effect, described for people.
struct TweakOutcome {
    const Tweak* tweak = nullptr;
    std::vector<std::wstring> failedSteps;
    std::vector<StepReport> reports;  // in run order; VerifyRun (state.h) reads their targets back
    // The walk was stopped here (RunObserver::stopRequested): the steps after `reports` did not run,
    // nor did any tweak after this one.
    bool stopped = false;
};

struct RunObserver {
    std::function<bool(const Tweak&)> isTicked;           // read when the walk reaches the box
    std::function<void(const Tweak&)> beforeTweak;        // optional
    std::function<void(const TweakOutcome&)> afterTweak;  // optional
    // Optional: asked before each tweak's journal lines and before each step; true ends the walk
    // there, with the tweak reached reported as stopped.
    std::function<bool()> stopRequested;
};

// What the walk asks of a write-ahead journal (engine/journal/run_journal.h has the run's): lines
// before the changes they cover, and a word after a change. A false answer means the change it was
// asked for must not be made. The journal only reads the machine.
class WriteAhead {
public:
    virtual ~WriteAhead() = default;
    // Before any step of the tweak (`list`, then `tail`).
    virtual bool BeginTweak(const Tweak& tweak, const ActionList& list, const ActionList& tail, MachineReads& reads) = 0;
    // Right before a step's change, its text built.
    virtual bool Cover(const TweakAction& step, const std::wstring& builtText, MachineReads& reads) = 0;
    // After a step's change.
    virtual bool AfterChange(const TweakAction& step, MachineReads& reads) = 0;
    // The journal could not be written: the run must end.
    virtual bool Failed() const = 0;
    // The step that could not be covered, described for people, as a failed step.
    virtual const std::wstring& Uncovered() const = 0;
};

// Walks `tweaks` (box-number order) and runs every ticked one: its undo list in RunMode::Undo when it
// has one, else its apply list, then its tail. Returns one outcome per ticked tweak.
// With a `scope`, only the tweaks that have a part there run, and only that part (InScope, scope.h)
// with the whole tail; without one, everything.
// An ActionError outside any Guarded group stops the walk and propagates to the caller. A stop request
// ends the walk before the next step (the last outcome says `stopped`).
// With a journal, every change is journalled before it is made; a change that the journal could not
// cover is not made, is reported as a failed step, and the walk ends there (journal->Failed()).
std::vector<TweakOutcome> RunTweaks(const std::vector<const Tweak*>& tweaks, System& system,
                                    const RunObserver& observer, RunMode mode, WriteAhead* journal = nullptr,
                                    std::optional<Scope> scope = std::nullopt);

// The steps a run of `mode` walks for `tweak` in `scope` (all of them without one), its tail aside;
// nothing when the tweak has no part in that scope.
std::optional<ActionList> WalkedList(const Tweak& tweak, RunMode mode, std::optional<Scope> scope);

// The text an action would hand to the system, with its query (if any) asked now.
std::wstring BuildText(const Text& text, MachineReads& reads);
// The text a step hands to the system (SetString's data, a command line, an image name), built
// now; empty for steps without one.
std::wstring StepText(const TweakAction& step, MachineReads& reads);

// One-line description of an action with its arguments, e.g. "SetDword HKLM \Software\X Name 1".
std::wstring DescribeAction(const TweakAction& action, const std::wstring& builtText = {});

const wchar_t* RootName(RegistryRoot root);

}  // namespace vorlisk
