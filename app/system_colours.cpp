/*
 * Gives the fixed colours as shown: each role's system colour while a high-contrast theme is on,
 * else the fixed one.
 */
#include "app/system_colours.h"

namespace vorlisk {

bool HighContrastOn() {
    HIGHCONTRASTW contrast{sizeof contrast};
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF Shown(COLORREF fixed, ColourRole role) {
    if (!HighContrastOn()) return fixed;
    switch (role) {
    case ColourRole::Ground: return GetSysColor(COLOR_WINDOW);
    case ColourRole::Text: return GetSysColor(COLOR_WINDOWTEXT);
    case ColourRole::Link: return GetSysColor(COLOR_HOTLIGHT);
    }
    // Reached only for a role outside the three listed, which then keeps its fixed colour.
    return fixed;
}

bool ColoursMayHaveChanged(UINT message, WPARAM wParam) {
    return message == WM_SYSCOLORCHANGE || message == WM_THEMECHANGED ||
           (message == WM_SETTINGCHANGE && (wParam == SPI_SETHIGHCONTRAST || wParam == 0));
}

}  // namespace vorlisk
