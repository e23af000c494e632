// The main window's command table with the shell and power layer given explicitly, so that tests
// can pass a recording fake. Windows builds only.
#pragma once

#include <windows.h>

#include "app/commands.h"
#include "app/shell_links.h"

namespace vorlisk {

// As HandleForm1Click(command, form, form1), with `shell` in place of the real shell and power
// layer. About1 shows the About box created by CreateForm2, which has its own layer.
bool HandleForm1Click(Command command, Form1Events& form, HWND form1, ShellAndPower& shell);

}  // namespace vorlisk
