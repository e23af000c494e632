// The service commands that several tabs share: stopped, then disabled; or set to start
// automatically, then started. Each pair is guarded: a service that is missing must not stop the tweak.
#pragma once

#include <string>

#include "engine/tweak.h"

namespace vorlisk {

inline ActionList ServiceOff(const wchar_t* service) {
    return {Guarded({
        RunHidden(std::wstring(L"cmd.exe /c sc stop ") + service),
        RunHidden(std::wstring(L"cmd.exe /c sc config ") + service + L" start= disabled"),
    })};
}

inline ActionList ServiceOn(const wchar_t* service) {
    return {Guarded({
        RunHidden(std::wstring(L"cmd.exe /c sc config ") + service + L" start= auto"),
        RunHidden(std::wstring(L"cmd.exe /c sc start ") + service),
    })};
}

}  // namespace vorlisk
