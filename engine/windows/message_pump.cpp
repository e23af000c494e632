#include "engine/windows/message_pump.h"

#include <windows.h>

namespace vorlisk {

namespace {

bool quitRequested = false;
int quitExitCode = 0;

}  // namespace

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // A wait must not end the program under the run's feet; the main loop ends it later.
            quitRequested = true;
            quitExitCode = static_cast<int>(msg.wParam);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool QuitRequested() { return quitRequested; }

int QuitExitCode() { return quitExitCode; }

}  // namespace vorlisk
