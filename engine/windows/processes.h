// Running processes: end by name, find by image-path mask, start elevated. Windows builds only.
#pragma once

#include <windows.h>

#include <string>

namespace vorlisk {

bool TerminateProcessById(DWORD processId);
// Ends every process whose image file name equals `imageName` (case ignored); the result of the
// last termination tried, false when none.
bool KillProcessByName(const std::wstring& imageName);
// The normalised image path of the first running process that matches `mask`, or empty.
std::wstring FindRunningImagePath(const std::wstring& mask);
// ShellExecuteExW "runas"; true when the shell accepted the request.
bool ShellRunAs(HWND owner, const std::wstring& program, const std::wstring& parameters);

}  // namespace vorlisk
