#include "app/window_icons.h"

#include <map>
#include <utility>

#include "engine/windows/base/proc_address.h"

namespace vorlisk {

namespace {

// The icon at one size, loaded once and kept for the program's life. Not LR_SHARED: the system may
// hand back a shared icon of the first size asked for at any later size.
HICON ProgramIcon(HINSTANCE instance, int size) {
    static std::map<std::pair<HINSTANCE, int>, HICON> loaded;  // the window thread's only
    HICON& icon = loaded[{instance, size}];
    if (!icon) icon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, 0));
    return icon;
}

}  // namespace

int SystemMetricAt(int index, int dpi) {
    // Looked up, not imported: an older system lacks it, and the program must still load there.
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi =
        ProcAddress<GetSystemMetricsForDpiFn>(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

void SetProgramIcons(HWND window, HINSTANCE instance, int dpi) {
    const auto set = [&](WPARAM which, int metric) {
        const HICON icon = ProgramIcon(instance, SystemMetricAt(metric, dpi));
        SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    };
    set(ICON_BIG, SM_CXICON);
    set(ICON_SMALL, SM_CXSMICON);
}

}  // namespace vorlisk
