#include "app/click_handlers.h"

#include "app/click_dispatch.h"
#include "app/form2_about.h"
#include "app/shell_links.h"
#include "build_settings.h"
#include "engine/windows/system_actions.h"

namespace vorlisk {
namespace {

constexpr unsigned kRebootForced = EWX_REBOOT | EWX_FORCE;      // 6
constexpr unsigned kPowerOffForced = EWX_POWEROFF | EWX_FORCE;  // 12

struct Click {
    HWND form1;
    ShellAndPower& shell;
};

// Links to the maker's pages: one shell "open" each, as the desktop user (a browser needs no
// administrator rights).
struct WebLink {
    std::wstring_view control;
    const wchar_t* url;
};
constexpr WebLink kWebLinks[] = {
    {L"Label3", build::kHomePageUrl},
    {L"Homepage1", build::kHomePageUrl},
    {L"Button5", build::kVpnBenefitsUrl},
    {L"HideIPOnline1", build::kVpnBenefitsUrl},
    {L"Button1", build::kMyIpAddressUrl},
    {L"Image1", build::kVpnAffiliateUrl},
    {L"Image2", build::kShareUrl},
};

// The system tools of the Utilities menu: administrator tools, started elevated as this program
// runs. So each is named by its full path in the System or Windows folder: a bare name would also
// be looked for in the App Paths of the user's registry and in PATH, where a user-writable folder
// could supply its own copy.
enum class Folder { System, Windows };
struct SystemTool {
    std::wstring_view control;
    std::wstring_view file;
    Folder folder;
};
constexpr SystemTool kSystemTools[] = {
    {L"askManager1", L"taskmgr.exe", Folder::System},
    {L"RegistryEditor1", L"regedit.exe", Folder::Windows},
    {L"DiskCleanup1", L"cleanmgr.exe", Folder::System},
    {L"WindowsServices1", L"services.msc", Folder::System},
    {L"SystemConfig1", L"msconfig.exe", Folder::System},
    {L"EventsViewer1", L"eventvwr.exe", Folder::System},
    {L"WindowsUpdates1", L"wuapp.exe", Folder::System},
    {L"WindowsFirewall1", L"wf.msc", Folder::System},
    {L"SystemDetails1", L"msinfo32.exe", Folder::System},
    {L"SystemRestore1", L"rstrui.exe", Folder::System},
    {L"UACSettings1", L"UserAccountControlSettings.exe", Folder::System},
};

void RebootPC1Click(const Click& click) { click.shell.Exit(kRebootForced); }

void ShutdownComputer1Click(const Click& click) { click.shell.Exit(kPowerOffForced); }

void OpenChangelog1Click(const Click& click) { OpenBesideProgram(click.shell, L"Changelog.txt"); }

void OpenEULA1Click(const Click& click) { OpenBesideProgram(click.shell, L"EULA.txt"); }

void OpenHostsFile1Click(const Click& click) {
    const std::wstring systemDir = GetSystemDir();
    if (systemDir.empty()) return;  // never a bare "notepad.exe" from an elevated program
    const std::wstring folder = systemDir.back() == L'\\' ? systemDir : systemDir + L'\\';
    click.shell.RunAs(click.form1, folder + L"notepad.exe", L"\"" + folder + L"drivers\\etc\\hosts\"");
}

void About1Click(const Click&) {
    if (TForm2* about = Form2()) about->ShowModal();
}

struct NamedHandler {
    std::wstring_view control;
    void (*handler)(const Click&);
};
constexpr NamedHandler kHandlers[] = {
    {L"RebootPC1", RebootPC1Click},
    {L"ShutdownComputer1", ShutdownComputer1Click},
    {L"OpenChangelog1", OpenChangelog1Click},
    {L"OpenEULA1", OpenEULA1Click},
    {L"OpenHostsFile1", OpenHostsFile1Click},
    {L"About1", About1Click},
};

void OpenSystemTool(const Click& click, const SystemTool& tool) {
    std::wstring folder = tool.folder == Folder::System ? GetSystemDir() : GetWindowsDir();
    if (folder.empty()) return;
    if (folder.back() != L'\\') folder += L'\\';
    ShellOpen(click.shell, folder + std::wstring(tool.file));
}

}  // namespace

bool HandleForm1Click(std::wstring_view control, HWND form1, ShellAndPower& shell) {
    const Click click{form1, shell};
    for (const auto& entry : kHandlers) {
        if (entry.control == control) {
            entry.handler(click);
            return true;
        }
    }
    for (const auto& link : kWebLinks) {
        if (link.control == control) {
            ShellOpenAsUser(shell, link.url);
            return true;
        }
    }
    for (const auto& tool : kSystemTools) {
        if (tool.control == control) {
            OpenSystemTool(click, tool);
            return true;
        }
    }
    return false;
}

bool HandleForm1Click(std::wstring_view control, HWND form1) {
    return HandleForm1Click(control, form1, RealShellAndPower());
}

}  // namespace vorlisk
