/*
 * Finds the dpi of the system, of a window or of a monitor, and the frame around a client area at
 * a dpi, through entry points looked up at run time so that the program still loads on systems
 * that lack them. Each dpi lookup falls back to SystemDpi, itself 96 when nothing answers.
 * FrameAround falls back to AdjustWindowRectEx, which takes no dpi.
 */
#include "app/display_scale.h"

#include "engine/windows/base/proc_address.h"

namespace vorlisk {

namespace {

// Entry points of newer systems, looked up once: an older system lacks them, and importing them
// would stop the program from loading there.
HMODULE User32() {
    // user32 is already loaded in a windowed program, so GetModuleHandleW finds it without loading
    // it again.
    static const HMODULE module = GetModuleHandleW(L"user32.dll");
    return module;
}

// shcore.dll from the System folder only, never through the search path.
HMODULE Shcore() {
    // Set once: if the load fails the module stays null for the rest of the run.
    static const HMODULE module = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module;
}

}  // namespace

int SystemDpi() {
    // Computed on the first call only: GetDpiForSystem first, else the screen's LOGPIXELSX, else
    // 96 when there is no screen device context or its value is not above zero.
    static const int dpi = [] {
        using GetDpiForSystemFn = UINT(WINAPI*)();
        if (const auto forSystem = ProcAddress<GetDpiForSystemFn>(User32(), "GetDpiForSystem"))
            return static_cast<int>(forSystem());
        const HDC screen = GetDC(nullptr);
        const int value = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kLayoutDpi;
        if (screen) ReleaseDC(nullptr, screen);
        return value > 0 ? value : kLayoutDpi;
    }();
    return dpi;
}

int DpiOfWindow(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto forWindow = ProcAddress<GetDpiForWindowFn>(User32(), "GetDpiForWindow");
    // A null window skips the call, and a result of 0 from GetDpiForWindow counts as none; both
    // give the system's dpi.
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : SystemDpi();
}

int DpiAt(POINT point) {
    // MONITOR_DPI_TYPE's MDT_EFFECTIVE_DPI is 0.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto forMonitor = ProcAddress<GetDpiForMonitorFn>(Shcore(), "GetDpiForMonitor");
    UINT x = 0, y = 0;
    // Only the horizontal dpi is used; a failure or a 0 gives the system's.
    if (forMonitor && SUCCEEDED(forMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) && x != 0)
        return static_cast<int>(x);
    return SystemDpi();
}

RECT FrameAround(RECT client, DWORD style, bool menu, DWORD exStyle, int dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = ProcAddress<AdjustForDpiFn>(User32(), "AdjustWindowRectExForDpi");
    RECT frame = client;
    // The frame is restored before the fallback so that AdjustWindowRectEx starts from the client
    // rectangle even if the failed call changed it.
    if (!adjustForDpi || !adjustForDpi(&frame, style, menu, exStyle, static_cast<UINT>(dpi))) {
        frame = client;
        AdjustWindowRectEx(&frame, style, menu, exStyle);
    }
    return frame;
}

}  // namespace vorlisk
