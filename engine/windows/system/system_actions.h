// The system services of the run and the menus that are not steps of a tweak. Windows builds only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// winuser.h defines ExitWindows as a two-argument macro; ours is a function.
#undef ExitWindows

namespace vorlisk {

// Turns on every privilege (numbers 0-255) that the process token holds, process-wide.
void EnableAllPrivileges();

// True on an x64 or IA-64 system, whichever build asks.
bool Is64BitOs();
std::wstring GetWindowsDir();  // e.g. C:\Windows, no trailing backslash; empty on failure
std::wstring GetSystemDir();   // e.g. C:\Windows\system32; empty on failure
// The running executable's folder, up to and including its last backslash or colon; empty on failure.
std::wstring ProgramFolder();

// kernel32 as this process maps it, found without loading anything (so no search path is
// involved): by its path in the System folder, else by base name, as a 32-bit process on 64-bit
// Windows maps it from the WOW64 folder. Null only if neither finds it.
HMODULE Kernel32();

// Whether the process token is elevated; nothing when the token cannot be asked.
std::optional<bool> IsElevated();

// The restart and the power-off that the program asks for. Programs are asked to close and may save
// their work first; only a program that does not answer (hung) is ended.
inline constexpr unsigned kRebootLettingProgramsSave = EWX_REBOOT | EWX_FORCEIFHUNG;      // 0x12
inline constexpr unsigned kPowerOffLettingProgramsSave = EWX_POWEROFF | EWX_FORCEIFHUNG;  // 0x18

// ExitWindowsEx(flags, 0).
bool ExitWindows(unsigned flags);

}  // namespace vorlisk
