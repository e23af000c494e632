// A registry value that a tweak switches, stated once with the state its apply leaves and the state
// its undo leaves. A tweak made only of such values takes both lists from them, in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/tweak.h"

namespace vorlisk::steps {

// One value's step in the apply list and its step in the undo list.
struct RegistrySwitch {
    TweakAction apply;
    TweakAction undo;
};

using Switches = std::vector<RegistrySwitch>;

// Apply sets the value; undo deletes it, so that Windows' own default holds again.
inline RegistrySwitch Policy(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::int32_t value) {
    return {SetDword(root, path, name, value), DeleteValue(root, path, name)};
}

inline RegistrySwitch Policy(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::wstring text) {
    return {SetString(root, path, name, std::move(text)), DeleteValue(root, path, name)};
}

// Apply sets the value to `on`, undo to `off`.
inline RegistrySwitch Switch(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::int32_t on,
                             std::int32_t off) {
    return {SetDword(root, path, name, on), SetDword(root, path, name, off)};
}

inline RegistrySwitch Switch(RegistryRoot root, const std::wstring& path, const std::wstring& name, std::wstring on,
                             std::wstring off) {
    return {SetString(root, path, name, std::move(on)), SetString(root, path, name, std::move(off))};
}

// The switches' steps of one list, `&RegistrySwitch::apply` or `&RegistrySwitch::undo`, in order.
inline ActionList StepsOf(const Switches& switches, TweakAction RegistrySwitch::*list) {
    ActionList steps;
    for (const RegistrySwitch& s : switches) steps.push_back(s.*list);
    return steps;
}

// Switches that only apply where `condition` holds: asked afresh in each list.
inline RegistrySwitch If(Condition condition, const Switches& switches) {
    return {If(condition, StepsOf(switches, &RegistrySwitch::apply)),
            If(condition, StepsOf(switches, &RegistrySwitch::undo))};
}

// The tweak whose apply and undo lists are its switches' two states; its other fields as given.
inline Tweak WithSwitches(Tweak tweak, const Switches& switches) {
    tweak.ApplyList = StepsOf(switches, &RegistrySwitch::apply);
    tweak.UndoList = StepsOf(switches, &RegistrySwitch::undo);
    return tweak;
}

}  // namespace vorlisk::steps
