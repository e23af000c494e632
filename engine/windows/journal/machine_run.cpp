#include "engine/windows/journal/machine_run.h"

#include "engine/run/state.h"
#include "engine/windows/journal/restore_point_record.h"
#include "engine/windows/system/pause_clock.h"
#include "engine/windows/system/restore_point.h"

namespace vorlisk {

std::optional<std::vector<TweakOutcome>> RunOnMachine(const MachineRun& run, JournalSession& session, System& system) {
    RunJournal& journal = *session.journal;
    if (run.pumped) journal.SetRunner(run.pumped);
    std::vector<TweakOutcome> outcomes;
    bool withoutPoint = false;
    const auto walk = [&] {
        if (!withoutPoint && run.pointCreated) run.pointCreated();
        const RunPauseTimer pauses;  // one timer, and one raised resolution where needed, per run
        outcomes = RunTweaks(run.tweaks, system, run.observer, run.mode, &journal, run.scope);
    };
    if (run.wantsRestorePoint()) {
        if (run.working) run.working();
        SrClientRestorePoints client;
        NativeMachineRegistry registry;
        JournalFolderFrequencyRecord record(session.folder);
        ZeroCreationFrequency frequency(registry, record);
        std::optional<ConsoleStop::Holding> held;
        if (run.consoleStop) held.emplace(*run.consoleStop, frequency);
        const auto continueWithout = [&] { return withoutPoint = run.continueWithoutPoint(); };
        // The point is ended when the walk returns or throws, before the read-back.
        if (!RunInRestorePoint(client, frequency, continueWithout, walk, run.pumped)) return std::nullopt;
    } else {
        withoutPoint = true;
        if (run.working) run.working();
        walk();
    }
    if (run.walked) run.walked();
    // What the steps left is read back: a change that did not hold is a failed step.
    RunThrough(run.pumped, [&] { outcomes = VerifyRun(std::move(outcomes), system); });
    return outcomes;
}

}  // namespace vorlisk
