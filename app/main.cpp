// Project1: the program's start and end.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "engine/windows/base/message_pump.h"
#include "engine/windows/base/safe_start.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/system/restore_point.h"
#include "engine/windows/system/windows_system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // Privileges, DLL search and current folder are settled before any window exists.
    vorlisk::SafeStart();
    // WIC pictures and the shell; the COM security lets the restore service call back.
    vorlisk::InitializeCom(COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    // The window thread's reads keep their connections until the window has closed.
    const vorlisk::ReadConnections connections;
    const auto system = vorlisk::MakeWindowsSystem();
    vorlisk::TForm1 form1(instance, *system);
    // The boxes' states for screen readers, through the system's service made on this thread.
    form1.SetBoxAnnotations(vorlisk::SystemBoxAnnotations());
    vorlisk::Form1 = &form1;
    vorlisk::CreateForm2(instance, form1.Handle());
    form1.Show(showCommand);

    // The window's keyboard handling, here and in the waits of a run alike.
    vorlisk::SetPreTranslate([&form1](const MSG& msg) { return form1.PreTranslate(msg); });
    // A WM_QUIT met by a wait inside a run is remembered there and ends the loop here.
    MSG msg;
    while (!vorlisk::QuitRequested() && GetMessageW(&msg, nullptr, 0, 0) > 0) vorlisk::DeliverMessage(msg);
    vorlisk::SetPreTranslate(nullptr);
    return 0;
}
