#include "app/commands.h"

#include "app/about_box.h"
#include "app/shell_links.h"
#include "build_settings.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/system_actions.h"

namespace vorlisk {
namespace {

struct Click {
    Form1Events& form;
    HWND form1;
    ShellAndPower& shell;
};

// The system tools of the Utilities menu: administrator tools, started elevated as this program
// runs. So each is named by its full path in the System or Windows folder: a bare name would also
// be looked for in the App Paths of the user's registry and in PATH, where a user-writable folder
// could supply its own copy.
enum class Folder { System, Windows };

// The tool's full path; empty when the folder cannot be told.
std::wstring SystemToolPath(Folder in, const wchar_t* file) {
    std::wstring folder = in == Folder::System ? GetSystemDir() : GetWindowsDir();
    if (folder.empty()) return {};
    if (folder.back() != L'\\') folder += L'\\';
    return folder + file;
}

void OpenSystemTool(const Click& click, Folder in, const wchar_t* file) {
    const std::wstring path = SystemToolPath(in, file);
    if (!path.empty()) ShellOpen(click.shell, path);
}

// The maker's pages: a browser needs no administrator rights, so each opens as the desktop user.
void OpenWebPage(const Click& click, const wchar_t* url) { ShellOpenAsUser(click.shell, url); }

// ---- Handlers, by the names of their controls ----

void Label3Click(const Click& click) { OpenWebPage(click, build::kHomePageUrl); }
void Button5Click(const Click& click) { OpenWebPage(click, build::kVpnBenefitsUrl); }
void Button1Click(const Click& click) { OpenWebPage(click, build::kMyIpAddressUrl); }
void Button2Click(const Click& click) { click.form.Button2Click(); }
void Button4Click(const Click& click) { click.form.Button4Click(); }
void Image2Click(const Click& click) { OpenWebPage(click, build::kShareUrl); }
void Image1Click(const Click& click) { OpenWebPage(click, build::kVpnAffiliateUrl); }

void RebootPC1Click(const Click& click) { click.shell.Exit(kRebootLettingProgramsSave); }
void ShutdownComputer1Click(const Click& click) { click.shell.Exit(kPowerOffLettingProgramsSave); }
void HideIPOnline1Click(const Click& click) { OpenWebPage(click, build::kVpnBenefitsUrl); }
void OpenChangelog1Click(const Click& click) { OpenBesideProgram(click.shell, L"Changelog.txt"); }
void OpenEULA1Click(const Click& click) { OpenBesideProgram(click.shell, L"EULA.txt"); }
void RefreshState1Click(const Click& click) { click.form.RefreshState1Click(); }
void RestoreRun1Click(const Click& click) { click.form.RestoreRun1Click(); }
void Exit1Click(const Click& click) { click.form.Exit1Click(); }

void askManager1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"taskmgr.exe"); }
void RegistryEditor1Click(const Click& click) { OpenSystemTool(click, Folder::Windows, L"regedit.exe"); }
void DiskCleanup1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"cleanmgr.exe"); }
void WindowsServices1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"services.msc"); }
void SystemConfig1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"msconfig.exe"); }
void EventsViewer1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"eventvwr.exe"); }
// Windows 10 has no wuapp.exe: its Windows Update is a page of the Settings app, which the signed-in
// user opens as a link. Where the old control panel's program is there, it is started as before.
void WindowsUpdates1Click(const Click& click) {
    const std::wstring program = SystemToolPath(Folder::System, L"wuapp.exe");
    if (!program.empty() && click.shell.IsFile(program))
        ShellOpen(click.shell, program);
    else
        ShellOpenAsUser(click.shell, L"ms-settings:windowsupdate");
}
void WindowsFirewall1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"wf.msc"); }
void OpenHostsFile1Click(const Click& click) {
    const std::wstring systemDir = GetSystemDir();
    if (systemDir.empty()) return;  // never a bare "notepad.exe" from an elevated program
    const std::wstring folder = systemDir.back() == L'\\' ? systemDir : systemDir + L'\\';
    click.shell.RunAs(click.form1, folder + L"notepad.exe", L"\"" + folder + L"drivers\\etc\\hosts\"");
}
void SystemDetails1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"msinfo32.exe"); }
void SystemRestore1Click(const Click& click) { OpenSystemTool(click, Folder::System, L"rstrui.exe"); }
void UACSettings1Click(const Click& click) {
    OpenSystemTool(click, Folder::System, L"UserAccountControlSettings.exe");
}

void Homepage1Click(const Click& click) { OpenWebPage(click, build::kHomePageUrl); }
void About1Click(const Click&) {
    if (TForm2* about = Form2()) about->ShowModal();
}

void Language1Click(const Click& click) { click.form.Language1Click(); }

struct CommandHandler {
    Command command;
    void (*handler)(const Click&);
};
// A new command: its name in Command, its control or menu item in the layout, a handler above and
// its row here.
constexpr CommandHandler kHandlers[] = {
    {Command::Label3, Label3Click},
    {Command::Button5, Button5Click},
    {Command::Button1, Button1Click},
    {Command::Button2, Button2Click},
    {Command::Button4, Button4Click},
    {Command::Image2, Image2Click},
    {Command::Image1, Image1Click},
    {Command::RebootPC1, RebootPC1Click},
    {Command::ShutdownComputer1, ShutdownComputer1Click},
    {Command::HideIPOnline1, HideIPOnline1Click},
    {Command::OpenChangelog1, OpenChangelog1Click},
    {Command::OpenEULA1, OpenEULA1Click},
    {Command::RefreshState1, RefreshState1Click},
    {Command::RestoreRun1, RestoreRun1Click},
    {Command::Exit1, Exit1Click},
    {Command::askManager1, askManager1Click},
    {Command::RegistryEditor1, RegistryEditor1Click},
    {Command::DiskCleanup1, DiskCleanup1Click},
    {Command::WindowsServices1, WindowsServices1Click},
    {Command::SystemConfig1, SystemConfig1Click},
    {Command::EventsViewer1, EventsViewer1Click},
    {Command::WindowsUpdates1, WindowsUpdates1Click},
    {Command::WindowsFirewall1, WindowsFirewall1Click},
    {Command::OpenHostsFile1, OpenHostsFile1Click},
    {Command::SystemDetails1, SystemDetails1Click},
    {Command::SystemRestore1, SystemRestore1Click},
    {Command::UACSettings1, UACSettings1Click},
    {Command::Homepage1, Homepage1Click},
    {Command::About1, About1Click},
    {Command::Language1, Language1Click},
};

}  // namespace

bool HandleForm1Click(Command command, Form1Events& form, HWND form1, ShellAndPower& shell) {
    for (const CommandHandler& entry : kHandlers) {
        if (entry.command == command) {
            entry.handler(Click{form, form1, shell});
            return true;
        }
    }
    return false;
}

bool HandleForm1Click(Command command, Form1Events& form, HWND form1) {
    return HandleForm1Click(command, form, form1, RealShellAndPower());
}

}  // namespace vorlisk
