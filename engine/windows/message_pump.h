// Dispatches the thread's waiting window messages while the program waits. Windows builds only.
#pragma once

namespace vorlisk {

// Removes and dispatches every waiting message (keyboard messages translated) and returns when
// the queue is empty. A WM_QUIT found is remembered, not acted on: the main loop ends later.
void PumpMessages();

// True once PumpMessages has met a WM_QUIT; its exit code.
bool QuitRequested();
int QuitExitCode();

}  // namespace vorlisk
