#include "app/shell_links.h"

#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/processes.h"
#include "engine/windows/system/system_actions.h"

namespace vorlisk {
namespace {

// A VARIANT argument that clears itself (and frees the text it holds).
class Argument {
public:
    Argument() { VariantInit(&value_); }
    explicit Argument(const wchar_t* text) : Argument() {
        if (BSTR copy = SysAllocString(text)) {
            value_.vt = VT_BSTR;
            value_.bstrVal = copy;
        }
    }
    explicit Argument(LONG number) : Argument() {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    ~Argument() { VariantClear(&value_); }
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;

    VARIANT* Get() { return &value_; }
    VARTYPE Type() const { return value_.vt; }

private:
    VARIANT value_;
};

// Asks explorer, through the automation object of the desktop window's folder view, to make the
// shell request itself: what starts then runs as the signed-in user, with explorer's rights, not
// ours. Uses the thread's COM apartment (the UI thread's); any step that fails answers false.
bool OpenThroughDesktopShell(const std::wstring& target) {
    const ComPtr<IShellDispatch2> shellDispatch = DesktopShellDispatch();
    if (!shellDispatch) return false;
    const Bstr file(target);
    Argument none;
    Argument verb(L"open");
    Argument show(static_cast<LONG>(SW_SHOW));
    if (!file.Get() || verb.Type() != VT_BSTR) return false;
    // S_FALSE is the shell's answer for a target it could not start.
    return shellDispatch->ShellExecute(file.Get(), *none.Get(), *none.Get(), *verb.Get(), *show.Get()) == S_OK;
}

class RealShell final : public ShellAndPower {
public:
    bool Open(const std::wstring& target) override {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOW));
        return result > 32;
    }
    bool OpenAsDesktopUser(const std::wstring& target) override { return OpenThroughDesktopShell(target); }
    bool RunAs(HWND owner, const std::wstring& program, const std::wstring& parameters) override {
        return ShellRunAs(owner, program, parameters);
    }
    bool Exit(unsigned flags) override { return ExitWindows(flags); }
    bool IsFile(const std::wstring& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
};

}  // namespace

ComPtr<IShellDispatch2> DesktopShellDispatch() {
    ComPtr<IShellWindows> shellWindows;
    // The running shell's object only: nothing registered as an in-process class loads in here.
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                IID_PPV_ARGS(shellWindows.Receive()))))
        return {};
    Argument none;
    LONG desktopWindow = 0;
    ComPtr<IDispatch> desktop;
    // S_FALSE without an object: there is no desktop shell.
    if (shellWindows->FindWindowSW(none.Get(), none.Get(), SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                                   desktop.Receive()) != S_OK ||
        !desktop)
        return {};
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    ComPtr<IShellDispatch2> shellDispatch;
    if (FAILED(desktop->QueryInterface(IID_PPV_ARGS(services.Receive()))) ||
        FAILED(services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(browser.Receive()))) || !browser ||
        FAILED(browser->QueryActiveShellView(view.Receive())) || !view ||
        FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_PPV_ARGS(background.Receive()))) || !background ||
        FAILED(background->QueryInterface(IID_PPV_ARGS(folderView.Receive()))) ||
        FAILED(folderView->get_Application(application.Receive())) || !application ||
        FAILED(application->QueryInterface(IID_PPV_ARGS(shellDispatch.Receive()))))
        return {};
    return shellDispatch;
}

ShellAndPower& RealShellAndPower() {
    static RealShell shell;
    return shell;
}

void ShellOpen(ShellAndPower& shell, const std::wstring& target) {
    try {
        shell.Open(target);
    } catch (...) {
        // A link that cannot be opened is not worth a message.
    }
}

void ShellOpenAsUser(ShellAndPower& shell, const std::wstring& target) {
    bool opened = false;
    try {
        opened = shell.OpenAsDesktopUser(target);
    } catch (...) {
        // No desktop shell to ask: opened the old way below.
    }
    if (!opened) ShellOpen(shell, target);
}

void OpenIfFileExists(ShellAndPower& shell, const std::wstring& folder, const std::wstring& fileName) {
    const std::wstring path = folder + fileName;
    if (shell.IsFile(path)) ShellOpenAsUser(shell, path);
}

void OpenBesideProgram(ShellAndPower& shell, const std::wstring& fileName) {
    const std::wstring folder = ProgramFolder();
    if (!folder.empty()) OpenIfFileExists(shell, folder, fileName);
}

}  // namespace vorlisk
