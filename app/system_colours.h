// The layout's few fixed colours (the header panel's ground, the texts on it, the links) as they are
// shown: with a high-contrast theme on, the system's colour of the same role takes their place, so
// that nothing stays in a colour the user's theme cannot read. Windows builds only.
#pragma once

#include <windows.h>

namespace vorlisk {

enum class ColourRole { Ground, Text, Link };

// Whether a high-contrast theme is on (SPI_GETHIGHCONTRAST).
bool HighContrastOn();

// `fixed` as it is shown: itself, or with a high-contrast theme on the system's colour for `role`
// (the window's ground, its text, the hot-tracked link colour).
COLORREF Shown(COLORREF fixed, ColourRole role);

// The messages after which the colours may have changed: a theme switched on or off.
bool ColoursMayHaveChanged(UINT message, WPARAM wParam);

}  // namespace vorlisk
