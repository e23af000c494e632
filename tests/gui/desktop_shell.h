// Waits until the prefix's desktop shell answers as the program's links ask it. Wine starts its
// desktop process when a program first needs the desktop, and that process registers the shell's
// window list a moment after the desktop window exists: a fresh prefix may not have it yet.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <thread>

#include "app/shell_links.h"

namespace vorlisk::gui {

// True once the desktop shell answers; false if it has not within a minute, however loaded the machine.
inline bool WaitForDesktopShell() {
    bool answered = false;
    // On a thread of its own, in the apartment the program's window thread has; the caller's thread
    // keeps whatever COM it had.
    std::thread([&answered] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
        GetDesktopWindow();  // starts the desktop process if none runs
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!(answered = static_cast<bool>(DesktopShellDispatch())) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CoUninitialize();
    }).join();
    return answered;
}

}  // namespace vorlisk::gui
