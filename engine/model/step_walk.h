// The one walk over a list's steps and its groups (If, Guarded), for whatever reads a tweak's steps
// (its state, the journal's lines, the targets a journal may name, its scopes), each with the
// branches it needs. The run keeps its own loop: it drops a Guarded group's error and stops between
// steps. Portable.
#pragma once

#include <functional>

#include "engine/model/system.h"
#include "engine/model/tweak.h"

namespace vorlisk {

// Asks a conditional step's question, as a run asks it when the step is reached.
bool ConditionHolds(const Condition& condition, MachineReads& reads);

// Which branches of a condition a walk enters without asking it.
enum class Branches {
    Every,  // both, the true branch first: whatever the machine answers
    None,   // neither: only the steps that run whatever the machine answers
};

using StepVisit = std::function<void(const TweakAction& step)>;

// Calls `visit` for each step of `list` that is not a group, in list order: all of a Guarded group's
// steps, and those of a condition's branches as `branches` says.
void VisitSteps(const ActionList& list, Branches branches, const StepVisit& visit);

// The same over the branches a run takes: each condition asked of `reads` when the walk reaches it.
void VisitTakenSteps(const ActionList& list, MachineReads& reads, const StepVisit& visit);

}  // namespace vorlisk
