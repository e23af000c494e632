// Dispatches the thread's waiting window messages while the program waits. Windows builds only.
#pragma once

#include <windows.h>

#include <functional>

namespace vorlisk {

// The program's own keyboard handling of a message (focus moves, Enter); true when it consumed the
// message, which is then neither translated nor dispatched.
using PreTranslateHook = std::function<bool(const MSG&)>;

// Set by the program once its window exists (empty: none); the main loop and the waits both use it,
// so the keyboard works the same during a run as at rest.
void SetPreTranslate(PreTranslateHook hook);

// One message: the pre-translation first; if it does not consume it, translated and dispatched.
void DeliverMessage(const MSG& msg);

// Removes and delivers every waiting message and returns when the queue is empty. A WM_QUIT found
// is remembered, not acted on: the main loop ends later.
void PumpMessages();

// True once PumpMessages has met a WM_QUIT; its exit code.
bool QuitRequested();
int QuitExitCode();

}  // namespace vorlisk
