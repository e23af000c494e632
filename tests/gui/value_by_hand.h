// A registry value of a tweak's apply list, changed by hand as a user would, for the GUI tests that
// need a tweak to read otherwise than before. Windows builds only.
#pragma once

#include <windows.h>

#include "engine/model/tweak.h"

namespace vorlisk::gui {

inline HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

inline bool ValueAbsent(const TweakAction& step) {
    return RegGetValueW(RootKey(step.root), step.path.c_str() + 1, step.name.c_str(), RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_FILE_NOT_FOUND;
}

// The value set as the tweak sets it, and deleted again at the end.
class ValueSetByHand {
public:
    explicit ValueSetByHand(const TweakAction& step) : step_(step) {
        const DWORD data = static_cast<DWORD>(step.value);
        set_ = RegSetKeyValueW(RootKey(step.root), step.path.c_str() + 1, step.name.c_str(), REG_DWORD, &data,
                               sizeof data) == ERROR_SUCCESS;
    }
    ~ValueSetByHand() {
        if (set_) RegDeleteKeyValueW(RootKey(step_.root), step_.path.c_str() + 1, step_.name.c_str());
    }
    ValueSetByHand(const ValueSetByHand&) = delete;
    ValueSetByHand& operator=(const ValueSetByHand&) = delete;
    bool Set() const { return set_; }

private:
    TweakAction step_;
    bool set_ = false;
};

}  // namespace vorlisk::gui
