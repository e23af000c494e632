// The shell and power requests of the menus, links and About box. Windows builds only.
#pragma once

#include <windows.h>
#include <shldisp.h>

#include <string>

#include "engine/windows/base/com_ptr.h"

namespace vorlisk {

// Every request the menus and links make of the shell and the system, behind one interface so
// that tests can record them instead of starting programs or rebooting the machine.
class ShellAndPower {
public:
    ShellAndPower() = default;
    ShellAndPower(const ShellAndPower&) = delete;
    ShellAndPower& operator=(const ShellAndPower&) = delete;
    virtual ~ShellAndPower() = default;

    // ShellExecuteW(no owner, "open", target, no parameters, no folder, SW_SHOW), with this
    // program's administrator rights.
    virtual bool Open(const std::wstring& target) = 0;
    // The same request made by the desktop shell (explorer), so that what starts runs as the
    // signed-in user, unelevated. False when no desktop shell took it.
    virtual bool OpenAsDesktopUser(const std::wstring& target) = 0;
    // ShellExecuteExW "runas" (ShellRunAs).
    virtual bool RunAs(HWND owner, const std::wstring& program, const std::wstring& parameters) = 0;
    // ExitWindowsEx(flags, 0).
    virtual bool Exit(unsigned flags) = 0;
    // Whether a file, not a folder, is at `path`: what a menu item decides by before it opens it.
    virtual bool IsFile(const std::wstring& path) = 0;
};

// The one that calls the system.
ShellAndPower& RealShellAndPower();

// The desktop shell's automation object that OpenAsDesktopUser asks, reached through the desktop
// window's folder view on the calling thread's COM apartment. Empty where no desktop shell answers:
// none runs, or it has not yet registered its window list (it does so a moment after it starts).
ComPtr<IShellDispatch2> DesktopShellDispatch();

// Opens a program, document or web address elevated, as this program runs; whatever goes wrong is
// absorbed, nothing is shown. For the administrator tools.
void ShellOpen(ShellAndPower& shell, const std::wstring& target);

// Opens a web address or document as the signed-in desktop user; where the desktop shell cannot
// take it, as ShellOpen does. A browser or viewer has no use for administrator rights.
void ShellOpenAsUser(ShellAndPower& shell, const std::wstring& target);

// Opens `folder` + `fileName` as the desktop user when a file (not a folder) of that name is there;
// else does nothing.
void OpenIfFileExists(ShellAndPower& shell, const std::wstring& folder, const std::wstring& fileName);

// Opens a document lying beside the executable, e.g. "EULA.txt", if it is there.
void OpenBesideProgram(ShellAndPower& shell, const std::wstring& fileName);

}  // namespace vorlisk
