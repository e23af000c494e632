// The main window's menu and link clicks, with the shell and power layer given explicitly so that
// tests can pass a recording fake. Windows builds only.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/shell_links.h"

namespace vorlisk {

// As HandleForm1Click(control, form1), with `shell` in place of the real shell and power layer.
// About1 shows the About box created by CreateForm2, which has its own layer.
bool HandleForm1Click(std::wstring_view control, HWND form1, ShellAndPower& shell);

}  // namespace vorlisk
