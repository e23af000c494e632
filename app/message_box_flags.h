// MessageBoxW's flags under names of our own, so that the portable reports compose them without
// windows.h. The values are winuser.h's; a test under Wine holds them against the real MB_*.
#pragma once

namespace vorlisk {

inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbSetForeground = 0x10000;
inline constexpr unsigned kMbTopmost = 0x40000;

// Every box of a run's reports comes to the front and stays above other windows.
inline constexpr unsigned kMbFrontAndTop = kMbSetForeground | kMbTopmost;

}  // namespace vorlisk
