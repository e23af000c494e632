// The service and task commands that several tabs share, each declaring the state it leaves:
// services stopped, then disabled; or set to start automatically, then started. Each pair is
// guarded: a service that is missing must not stop the tweak.
#pragma once

#include <string>

#include "engine/model/tweak.h"

namespace vorlisk::steps {

// `sc config NAME start= TYPE`, which leaves the service's start type at TYPE.
inline TweakAction ConfigureService(const std::wstring& service, const wchar_t* startType) {
    return RunHidden(L"cmd.exe /c sc config " + service + L" start= " + startType, ServiceStart(service, startType));
}

// `schtasks CHANGE /TN "PATH" /Disable|/Enable`; `change` is the switch as the catalogue spells it.
inline TweakAction ChangeTask(const wchar_t* change, const std::wstring& taskPath, bool enable) {
    return RunHidden(std::wstring(L"cmd.exe /c schtasks ") + change + L" /TN \"" + taskPath + L"\"" +
                         (enable ? L" /Enable" : L" /Disable"),
                     TaskEnabled(taskPath, enable));
}

// `sc stop NAME`: the run's journal notes whether the service was running.
inline TweakAction StopService(const std::wstring& service) {
    return RunHidden(L"cmd.exe /c sc stop " + service, StopsService(service));
}

inline ActionList ServiceOff(const wchar_t* service) {
    return {Guarded({
        StopService(service),
        ConfigureService(service, L"disabled"),
    })};
}

inline ActionList ServiceOn(const wchar_t* service) {
    return {Guarded({
        ConfigureService(service, L"auto"),
        RunHidden(std::wstring(L"cmd.exe /c sc start ") + service, Scope::Machine),
    })};
}

}  // namespace vorlisk::steps
