// Project1: the program's start and end.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/click_handlers.h"
#include "app/form1_main_window.h"
#include "engine/windows/message_pump.h"
#include "engine/windows/safe_start.h"
#include "engine/windows/windows_system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // Privileges, DLL search and current folder are settled before any window exists.
    vorlisk::SafeStart();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // WIC pictures and the shell
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    const auto system = vorlisk::MakeWindowsSystem();
    vorlisk::TForm1 form1(instance, *system);
    vorlisk::Form1 = &form1;
    vorlisk::CreateForm2(instance, form1.Handle());
    form1.Show(showCommand);

    // A WM_QUIT met by a wait inside a run is remembered there and ends the loop here.
    MSG msg;
    while (!vorlisk::QuitRequested() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (form1.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
