// The start shared by the window and `vorlisk-cli apply`. Windows builds only.
#pragma once

namespace vorlisk {

// Turns on every privilege (numbers 0-255) that the process token holds, process-wide.
void EnableAllPrivileges();

// Enables every privilege the token holds (EnableAllPrivileges), restricts the DLL search to the
// System folder and makes the System folder the current folder, so that nothing the program or
// cmd.exe starts can be picked up from the program's own (often the downloads) folder.
void SafeStart();

}  // namespace vorlisk
