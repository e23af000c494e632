// What this process and this Windows are: the system's folders, the program's own, the bitness of
// the system, the elevation of the token, kernel32 found without a search. Windows builds only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vorlisk {

// True on an x64 or IA-64 system, whichever build asks.
bool Is64BitOs();
std::wstring GetWindowsDir();  // e.g. C:\Windows, no trailing backslash; empty on failure
std::wstring GetSystemDir();   // e.g. C:\Windows\system32; empty on failure
// The hosts file: the System folder followed by \drivers\etc\hosts.
std::wstring HostsFilePath();
// The running executable's folder, up to and including its last backslash or colon; empty on failure.
std::wstring ProgramFolder();

// kernel32 as this process maps it, found without loading anything (so no search path is
// involved): by its path in the System folder, else by base name, as a 32-bit process on 64-bit
// Windows maps it from the WOW64 folder. Null only if neither finds it.
HMODULE Kernel32();

// Whether the process token is elevated; nothing when the token cannot be asked.
std::optional<bool> IsElevated();

}  // namespace vorlisk
