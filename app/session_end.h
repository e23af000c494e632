// While a run changes the machine, the session waits for it: the main window answers
// WM_QUERYENDSESSION with FALSE (SessionEndHeld) and gives Windows its reason, which Windows shows
// the user who signs out, restarts or shuts down, with the choice to end the session anyway.
// Windows builds only.
#pragma once

#include <windows.h>

namespace vorlisk {

// user32's ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy (Windows Vista and later), found
// when asked, as older headers and systems lack them; null where the system has none.
struct ShutdownReasonCalls {
    BOOL(WINAPI* create)(HWND window, LPCWSTR reason) = nullptr;
    BOOL(WINAPI* destroy)(HWND window) = nullptr;
};
ShutdownReasonCalls User32ShutdownReasonCalls();

// Holds off the end of the session for its life, the reason given in the interface's language of
// the moment. Made and ended on the thread that made `window`, as the reason calls require. Without
// the reason calls, or when they fail, the session is held off all the same.
class SessionEndHold {
public:
    explicit SessionEndHold(HWND window, ShutdownReasonCalls calls = User32ShutdownReasonCalls());
    ~SessionEndHold();
    SessionEndHold(const SessionEndHold&) = delete;
    SessionEndHold& operator=(const SessionEndHold&) = delete;

private:
    HWND window_;
    ShutdownReasonCalls calls_;
    bool reasonGiven_ = false;
};

// Some SessionEndHold lives: the main window's answer to WM_QUERYENDSESSION is FALSE.
bool SessionEndHeld();

}  // namespace vorlisk
