// The main window's commands: one table of {command, handler} for its buttons, links, pictures and
// menu items, and the About box. The window routes every click here by its command id.
#pragma once

#include <windows.h>

#include "app/main_window_layout.h"
#include "app/shell_links.h"

namespace vorlisk {

// The handlers that belong to the main window itself: the runs, the end and the language.
class Form1Events {
public:
    virtual void Button2Click() = 0;
    virtual void Button4Click() = 0;
    virtual void Exit1Click() = 0;
    // Reads every tweak's state again; nothing during a run, which reads them at its end.
    virtual void RefreshState1Click() = 0;
    // Puts the machine back as it was before a chosen run; nothing during a run.
    virtual void RestoreRun1Click() = 0;
    virtual void Language1Click() = 0;

protected:
    ~Form1Events() = default;
};

// Creates the hidden About box (Form2); called once at start, after Form1 exists.
void CreateForm2(HINSTANCE instance, HWND form1);

// Runs the handler of `command`, given by the window `form1` whose own handlers are `form`.
// Returns false for Command::None and any id that is no command (a check box's).
bool HandleForm1Click(Command command, Form1Events& form, HWND form1);
// The same with `shell` in place of the real shell and power layer, so that tests can pass a
// recording fake. About1 shows the About box created by CreateForm2, which has its own layer.
bool HandleForm1Click(Command command, Form1Events& form, HWND form1, ShellAndPower& shell);

}  // namespace vorlisk
