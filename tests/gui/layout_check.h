// The main window's layout as the program must place it at a dpi: every figure of the layout (given
// at 96 dpi) at exactly MulDiv(figure, dpi, 96). Shared by the GUI tests at 96 and at 144 dpi.
#pragma once

#include <windows.h>

#include <string>

#include "tests/gui/gui_driver.h"

namespace vorlisk::gui {

inline int Scaled(int figure, int dpi) { return MulDiv(figure, dpi, 96); }

// The client area, the header panel and its controls, the window's own controls, the two pictures,
// every box in its page's scroll box and the warning label. The pages must be scrolled to the top.
void ExpectMainWindowLayout(Program& program, int dpi);

// Width of `text` in the window's box font (Tahoma of 11 pixels at 96 dpi) made for `dpi`.
int TextWidth(const std::wstring& text, int dpi = 96);

// The check mark and its gap, left of a box's caption, at 96 dpi.
inline constexpr int kCheckMarkWidth = 18;

// Every box's caption, in the language the window shows, fits beside its check mark at `dpi`.
void ExpectCaptionsFit(Program& program, int dpi);

}  // namespace vorlisk::gui
