// The shell and power requests of the menus, links and About box. Windows builds only.
#pragma once

#include <windows.h>

#include <string>

namespace vorlisk {

// Every request the menus and links make of the shell and the system, behind one interface so
// that tests can record them instead of starting programs or rebooting the machine.
class ShellAndPower {
public:
    ShellAndPower() = default;
    ShellAndPower(const ShellAndPower&) = delete;
    ShellAndPower& operator=(const ShellAndPower&) = delete;
    virtual ~ShellAndPower() = default;

    // ShellExecuteW(no owner, "open", target, no parameters, no folder, SW_SHOW).
    virtual bool Open(const std::wstring& target) = 0;
    // ShellExecuteExW "runas" (ShellRunAs).
    virtual bool RunAs(HWND owner, const std::wstring& program, const std::wstring& parameters) = 0;
    // ExitWindowsEx(flags, 0).
    virtual bool Exit(unsigned flags) = 0;
};

// The one that calls the system.
ShellAndPower& RealShellAndPower();

// Opens a program, document or web address; whatever goes wrong is absorbed, nothing is shown.
void ShellOpen(ShellAndPower& shell, const std::wstring& target);

// The running executable's folder, up to and including its last backslash or colon.
std::wstring ProgramFolder();

// Opens `folder` + `fileName` when a file (not a folder) of that name is there; else does nothing.
void OpenIfFileExists(ShellAndPower& shell, const std::wstring& folder, const std::wstring& fileName);

// Opens a document lying beside the executable, e.g. "EULA.txt", if it is there.
void OpenBesideProgram(ShellAndPower& shell, const std::wstring& fileName);

}  // namespace vorlisk
