// The system services of the run and the menus that are not steps of a tweak. Windows builds only.
#pragma once

#include <windows.h>

#include <string>

// winuser.h defines ExitWindows as a two-argument macro; ours is a function.
#undef ExitWindows

namespace vorlisk {

// Turns on every privilege (numbers 0-255) that the process token holds, process-wide.
void EnableAllPrivileges();

// True on an x64 or IA-64 system, whichever build asks. (Named apart from the catalogue's
// Is64BitOs() condition in engine/tweak.h, which shares the namespace.)
bool Is64BitSystem();
std::wstring GetWindowsDir();  // e.g. C:\Windows, no trailing backslash; empty on failure
std::wstring GetSystemDir();   // e.g. C:\Windows\system32; empty on failure

// ExitWindowsEx(flags, 0): 6 reboots, 12 powers off (both forced).
bool ExitWindows(unsigned flags);

}  // namespace vorlisk
