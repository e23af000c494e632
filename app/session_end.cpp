#include "app/session_end.h"

#include <string>

#include "engine/settings/languages.h"
#include "engine/windows/base/proc_address.h"

namespace vorlisk {

namespace {

int holds = 0;  // on the window's thread only

}  // namespace

ShutdownReasonCalls User32ShutdownReasonCalls() {
    // A window's program has user32 loaded: nothing is loaded, so no search path is involved.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return {ProcAddress<decltype(ShutdownReasonCalls::create)>(user32, "ShutdownBlockReasonCreate"),
            ProcAddress<decltype(ShutdownReasonCalls::destroy)>(user32, "ShutdownBlockReasonDestroy")};
}

SessionEndHold::SessionEndHold(HWND window, ShutdownReasonCalls calls) : window_(window), calls_(calls) {
    ++holds;
    const std::wstring reason = BuiltInTexts(InterfaceLanguage()).Get("Form1.ShutdownReason");
    reasonGiven_ = calls_.create && calls_.create(window_, reason.c_str());
}

SessionEndHold::~SessionEndHold() {
    if (reasonGiven_ && calls_.destroy) calls_.destroy(window_);
    --holds;
}

bool SessionEndHeld() { return holds > 0; }

}  // namespace vorlisk
