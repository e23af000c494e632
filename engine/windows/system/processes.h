// Running processes: end by name, find by image-path mask, start elevated. Windows builds only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vorlisk {

bool TerminateProcessById(DWORD processId);
// Ends every process whose image file name equals `imageName` (case ignored); the result of the
// last termination tried, false when none.
bool KillProcessByName(const std::wstring& imageName);
// The image-path rules of engine/model/process_paths.h with this machine's Windows folder, environment
// and drive devices.
std::wstring NormalizeImagePath(const std::wstring& path);
void DevicePathToDrivePath(std::wstring& path);

struct RunningProcess {
    DWORD id = 0;
    std::wstring imagePath;  // normalised
};

// Adds every process whose image path can be read, in the system's order; an entry of the same id
// is replaced. The list is not cleared first. True when it then holds at least one entry.
bool ListProcesses(std::vector<RunningProcess>& list);
// The normalised image path of the first running process that matches `mask`, or empty.
std::wstring FindRunningImagePath(const std::wstring& mask);
// ShellExecuteExW "runas"; true when the shell accepted the request.
bool ShellRunAs(HWND owner, const std::wstring& program, const std::wstring& parameters);

}  // namespace vorlisk
