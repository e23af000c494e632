// One run on this machine once its journal session is open, the same for the window and
// `vorlisk-cli apply`: the restore point around the walk (the creation frequency at 0 for its
// request, put back after), one pause timer, the walk with its journal written ahead, and the
// read-back of what it left. Each caller keeps its own input and output, through the hooks below.
// Windows builds only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/model/scope.h"
#include "engine/run/console_stop.h"
#include "engine/run/restore_point.h"
#include "engine/run/run.h"
#include "engine/run/work_runner.h"
#include "engine/windows/journal/journal_session.h"

namespace vorlisk {

struct MachineRun {
    std::vector<const Tweak*> tweaks;  // walked in this order
    RunMode mode = RunMode::Apply;
    std::optional<Scope> scope;  // nothing: both parts
    RunObserver observer;
    // Asked first: whether the walk goes inside a new restore point.
    std::function<bool()> wantsRestorePoint;
    // No point could be created: whether to go on without one. False ends the run before any change.
    std::function<bool()> continueWithoutPoint;
    // Optional: the work begins (the point's request, or the walk when there is none).
    std::function<void()> working;
    // Optional: the point is open and the walk about to start.
    std::function<void()> pointCreated;
    // Optional: the walk has ended, without an error; its read-back comes next.
    std::function<void()> walked;
    // Optional: where the journal's reads and writes, the point's request and the read-back are
    // carried out (the window: on a thread of their own while its messages flow).
    WorkRunner pumped;
    // Optional: a console's stop, handed the creation frequency while the point is open, so that a
    // closing console puts it back.
    ConsoleStop* consoleStop = nullptr;
};

// The outcomes of the walk, read back; nothing when the run ended before any change (no point,
// and continueWithoutPoint said no). An error outside a guarded group ends the walk and
// propagates, the point ended first.
std::optional<std::vector<TweakOutcome>> RunOnMachine(const MachineRun& run, JournalSession& session, System& system);

}  // namespace vorlisk
