#include "engine/windows/base/message_pump.h"

#include <utility>

namespace vorlisk {

namespace {

bool quitRequested = false;
int quitExitCode = 0;
PreTranslateHook preTranslate;

}  // namespace

void SetPreTranslate(PreTranslateHook hook) { preTranslate = std::move(hook); }

void DeliverMessage(const MSG& msg) {
    if (preTranslate && preTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // A wait must not end the program under the run's feet; the main loop ends it later.
            quitRequested = true;
            quitExitCode = static_cast<int>(msg.wParam);
            continue;
        }
        DeliverMessage(msg);
    }
}

bool QuitRequested() { return quitRequested; }

int QuitExitCode() { return quitExitCode; }

}  // namespace vorlisk
