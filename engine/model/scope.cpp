/*
 * Assigns each step's owner, machine or user, from its registry root, its target kind or its
 * command effect, and cuts action lists down to one scope. HasStepIn relies on the shared step
 * walk with every branch entered. InScope instead rebuilds the If and Guarded groups itself so it
 * can keep their shape.
 */
#include "engine/model/scope.h"

#include "engine/model/step_walk.h"
#include "engine/model/tweak.h"

namespace vorlisk {

const wchar_t* ScopeName(Scope scope) { return scope == Scope::Machine ? L"machine" : L"user"; }

Scope ScopeOfRoot(RegistryRoot root) { return root == RegistryRoot::HKLM ? Scope::Machine : Scope::User; }

Scope ScopeOfTarget(const Target& target) {
    switch (target.kind) {
    case TargetKind::Value: return ScopeOfRoot(target.root);
    case TargetKind::Package: return Scope::User;
    case TargetKind::Hosts:
    case TargetKind::Service:
    case TargetKind::Task:
    case TargetKind::Rule:
    case TargetKind::Hibernation: return Scope::Machine;
    }
    // Reached only for a kind value outside the listed enumerators.
    return Scope::Machine;
}

Scope ScopeOfEffect(const CommandEffect& effect) {
    return effect.kind == CommandEffect::Kind::StopsService ? Scope::Machine : Scope::User;
}

bool HasStepIn(const ActionList& list, Scope scope) {
    bool found = false;
    // The walk has no early exit; every step is still visited after a match.
    VisitSteps(list, Branches::Every, [&](const TweakAction& a) { found = found || a.scope == scope; });
    return found;
}

bool HoldsStepIn(const Tweak& tweak, Scope scope) {
    return HasStepIn(tweak.ApplyList, scope) || HasStepIn(tweak.UndoList, scope);
}

ActionList InScope(const ActionList& list, Scope scope) {
    ActionList part;
    for (const TweakAction& a : list) {
        // A condition is kept even when both of its cut branches are empty, so its query still
        // runs in this part.
        if (a.kind == ActionKind::If) {
            TweakAction kept = a;
            kept.steps = InScope(a.steps, scope);
            kept.otherwise = InScope(a.otherwise, scope);
            part.push_back(std::move(kept));
        } else if (a.kind == ActionKind::Guarded) {
            ActionList steps = InScope(a.steps, scope);
            // A Guarded group with no step left in this scope is dropped entirely.
            if (steps.empty()) continue;
            TweakAction kept = a;
            kept.steps = std::move(steps);
            part.push_back(std::move(kept));
        } else if (a.scope == scope) {
            part.push_back(a);
        }
    }
    return part;
}

}  // namespace vorlisk
