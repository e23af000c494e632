// The restart and the power-off that the menus and the end of a run ask for. Windows builds only.
#pragma once

#include <windows.h>

// winuser.h defines ExitWindows as a two-argument macro; ours is a function.
#undef ExitWindows

namespace vorlisk {

// The restart and the power-off that the program asks for. Programs are asked to close and may save
// their work first; only a program that does not answer (hung) is ended.
inline constexpr unsigned kRebootLettingProgramsSave = EWX_REBOOT | EWX_FORCEIFHUNG;      // 0x12
inline constexpr unsigned kPowerOffLettingProgramsSave = EWX_POWEROFF | EWX_FORCEIFHUNG;  // 0x18

// ExitWindowsEx(flags, 0).
bool ExitWindows(unsigned flags);

}  // namespace vorlisk
