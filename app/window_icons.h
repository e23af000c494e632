// The program's icon on a window's title bar and task-bar button, at the sizes of the window's dpi.
// Windows builds only.
#pragma once

#include <windows.h>

namespace vorlisk {

// A system metric at `dpi`: GetSystemMetricsForDpi where the system has it (Windows 10 1607 on),
// else the system's own, which is that of its dpi.
int SystemMetricAt(int index, int dpi);

// Gives `window` the program's icon (MAINICON of `instance`) at the big and small icon sizes of
// `dpi`, each the icon file's own image of that size where it has one. Call again when the window's
// dpi changes.
void SetProgramIcons(HWND window, HINSTANCE instance, int dpi);

}  // namespace vorlisk
