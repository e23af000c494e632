/*
 * Walks the steps of an action list, descending into Guarded groups always and into If branches
 * either by asking the machine or by a fixed Branches rule. VisitSteps and VisitTakenSteps are
 * thin entries into one recursive Walk. ConditionHolds maps each condition kind onto one
 * MachineReads query.
 */
#include "engine/model/step_walk.h"

namespace vorlisk {

namespace {

// `reads`: the branch its answer picks; without them, the branches `branches` names.
void Walk(const ActionList& list, MachineReads* reads, Branches branches, const StepVisit& visit) {
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::Guarded) {
            Walk(a.steps, reads, branches, visit);
        } else if (a.kind != ActionKind::If) {
            visit(a);
        } else if (reads) {
            // The condition is asked afresh each time the walk reaches it, and only the chosen
            // branch is entered.
            Walk(ConditionHolds(a.condition, *reads) ? a.steps : a.otherwise, reads, branches, visit);
        } else if (branches == Branches::Every) {
            Walk(a.steps, reads, branches, visit);
            Walk(a.otherwise, reads, branches, visit);
        }
    }
}

}  // namespace

bool ConditionHolds(const Condition& condition, MachineReads& reads) {
    switch (condition.kind) {
    case ConditionKind::Is64BitOs: return reads.Is64BitOs();
    case ConditionKind::KeyExists: return reads.KeyExists(condition.arg);
    case ConditionKind::ImageRunning: return !reads.FindRunningImagePath(condition.arg).empty();
    }
    // Reached only for a kind value outside the listed enumerators.
    return false;
}

void VisitSteps(const ActionList& list, Branches branches, const StepVisit& visit) {
    Walk(list, nullptr, branches, visit);
}

void VisitTakenSteps(const ActionList& list, MachineReads& reads, const StepVisit& visit) {
    Walk(list, &reads, Branches::Every, visit);
}

}  // namespace vorlisk
