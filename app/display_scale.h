// The window's lengths at the dpi of its monitor. Every length of the layout is given at 96 dpi
// (100 %); a window places it at its own dpi as exactly MulDiv(figure, dpi, 96), always from the
// figure, never from a length scaled before. Windows builds only.
#pragma once

#include <windows.h>

#include "app/controls.h"

namespace vorlisk {

inline constexpr int kLayoutDpi = 96;

inline int Scaled(int figure, int dpi) { return MulDiv(figure, dpi, kLayoutDpi); }
inline Place Scaled(Place place, int dpi) {
    return {Scaled(place.x, dpi), Scaled(place.y, dpi), Scaled(place.width, dpi), Scaled(place.height, dpi)};
}

// The system's dpi (that of the primary monitor when the program started).
int SystemDpi();
// A window's dpi: GetDpiForWindow where the system has it (Windows 10 1607 on), else the system's.
int DpiOfWindow(HWND window);
// The dpi of the monitor nearest `point`: GetDpiForMonitor where the system has it (Windows 8.1
// on), else the system's.
int DpiAt(POINT point);
// The window rectangle around `client` for a window of this style at `dpi`: its frame, caption and
// menu bar as the system draws them at that dpi (AdjustWindowRectExForDpi where the system has it).
RECT FrameAround(RECT client, DWORD style, bool menu, DWORD exStyle, int dpi);

}  // namespace vorlisk
