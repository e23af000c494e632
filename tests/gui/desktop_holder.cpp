// Started by the GUI runner before a test program: waits until the prefix's desktop shell answers as
// the program's links ask it, says so, then keeps the desktop in use so that Wine's desktop process
// stays for the session (it ends a few seconds after the last program). Exits 1 when the shell has
// not answered within a minute. The hold ends by itself after twenty minutes, so a holder left
// behind by an interrupted run never outlives it for long.
#include <windows.h>

#include <cstdio>

#include "tests/gui/desktop_shell.h"

int main() {
    if (!vorlisk::gui::WaitForDesktopShell()) {
        std::puts("no desktop shell");
        return 1;
    }
    std::puts("desktop shell answers");
    std::fflush(stdout);
    Sleep(20 * 60 * 1000);
    return 0;
}
