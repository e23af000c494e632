// The main window's menu items and links, the About box and the documents beside the program,
// driven through a recording shell and power layer: nothing is started, nothing reboots. The end of
// the session held off during a run, through recorded reason calls.
// Runs under Wine on a display of its own (the About box is a real window).
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/about_box.h"
#include "app/commands.h"
#include "app/main_window_layout.h"
#include "app/session_end.h"
#include "app/shell_links.h"
#include "build_settings.h"
#include "engine/settings/languages.h"
#include "engine/windows/base/system_facts.h"
#include "tests/gui/desktop_shell.h"

namespace vorlisk {
namespace {

struct Call {
    std::wstring kind;  // "as-user", "open", "runas", "exit"
    std::wstring target;
    std::wstring parameters;
    unsigned flags = 0;
    HWND owner = nullptr;

    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out) {
    auto narrow = [](const std::wstring& text) {
        std::string result;
        for (wchar_t c : text) result += c < 128 ? static_cast<char>(c) : '?';
        return result;
    };
    *out << narrow(call.kind) << "(" << narrow(call.target) << ", " << narrow(call.parameters) << ", "
         << call.flags << ")";
}

// What the desktop shell does with a request made through it.
enum class DesktopShell { Opens, Fails, Throws };

class RecordingShell final : public ShellAndPower {
public:
    bool Open(const std::wstring& target) override {
        calls.push_back({L"open", target});
        if (throwOnOpen) throw std::runtime_error("the shell refused");
        return true;
    }
    bool OpenAsDesktopUser(const std::wstring& target) override {
        calls.push_back({L"as-user", target});
        if (desktopShell == DesktopShell::Throws) throw std::runtime_error("no desktop shell");
        return desktopShell == DesktopShell::Opens;
    }
    bool RunAs(HWND owner, const std::wstring& program, const std::wstring& parameters) override {
        calls.push_back({L"runas", program, parameters, 0, owner});
        return true;
    }
    bool Exit(unsigned flags) override {
        calls.push_back({L"exit", {}, {}, flags});
        return true;
    }
    // A question, not a request: answered from `files`, else as the disk answers; not recorded.
    bool IsFile(const std::wstring& path) override {
        if (const auto known = files.find(path); known != files.end()) return known->second;
        return RealShellAndPower().IsFile(path);
    }

    std::vector<Call> calls;
    bool throwOnOpen = false;
    DesktopShell desktopShell = DesktopShell::Opens;
    std::map<std::wstring, bool> files;
};

// Records which of the main window's own handlers ran.
class RecordingForm final : public Form1Events {
public:
    void Button2Click() override { calls.push_back("Button2Click"); }
    void Button4Click() override { calls.push_back("Button4Click"); }
    void Exit1Click() override { calls.push_back("Exit1Click"); }
    void RefreshState1Click() override { calls.push_back("RefreshState1Click"); }
    void RestoreRun1Click() override { calls.push_back("RestoreRun1Click"); }
    void Language1Click() override { calls.push_back("Language1Click"); }

    std::vector<std::string> calls;
};

// Every command the window's controls and menu items carry, with the name of its control or item.
std::vector<std::pair<Command, std::string>> CommandsOfTheWindow() {
    std::vector<std::pair<Command, std::string>> commands;
    auto add = [&commands](Command command, const wchar_t* name) {
        if (command != Command::None) commands.emplace_back(command, std::string(name, name + wcslen(name)));
    };
    for (const ControlEntry& control : Form1Controls()) add(control.command, control.name);
    for (const MenuSpec& menu : MainMenu1())
        for (const MenuItemSpec& item : menu.items) add(item.command, item.name);
    add(kLanguage1.command, kLanguage1.name);
    return commands;
}

std::string NameOf(Command command) {
    for (const auto& [carried, name] : CommandsOfTheWindow())
        if (carried == command) return name;
    return "command " + std::to_string(static_cast<int>(command));
}

Call Open(const std::wstring& target) { return {L"open", target}; }
Call AsUser(const std::wstring& target) { return {L"as-user", target}; }
Call Exit(unsigned flags) { return {L"exit", {}, {}, flags}; }

std::wstring Folder(UINT (WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = query(buffer, MAX_PATH);
    return std::wstring(buffer, length) + L"\\";
}
std::wstring SystemFolder() { return Folder(&GetSystemDirectoryW); }
std::wstring WindowsFolder() { return Folder(&GetWindowsDirectoryW); }

std::wstring ThisProgramFolder() {
    wchar_t buffer[MAX_PATH];
    std::wstring path(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH));
    return path.substr(0, path.rfind(L'\\') + 1);
}

bool CreateEmptyFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// A document beside this test program for the length of one test; one that was already there stays.
class DocumentBesideProgram {
public:
    explicit DocumentBesideProgram(const std::wstring& name) : path_(ThisProgramFolder() + name) {
        if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) created_ = CreateEmptyFile(path_);
    }
    ~DocumentBesideProgram() {
        if (created_) DeleteFileW(path_.c_str());
    }
    DocumentBesideProgram(const DocumentBesideProgram&) = delete;
    DocumentBesideProgram& operator=(const DocumentBesideProgram&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    bool created_ = false;
};

// ---- Which control opens what, and which way -----------------------------------------------

// How a control's request reaches the system.
enum class Route {
    AsDesktopUser,  // through the desktop shell, as the signed-in user; elevated only where that fails
    Elevated,       // this program's own shell request, with its administrator rights
    Power,          // the one power request
};

struct ClickCase {
    Command control;
    Route route;
    Call request;  // the shell "open" of the target, or the power request
};

std::vector<ClickCase> Form1Clicks() {
    const std::wstring system = SystemFolder();
    const Route user = Route::AsDesktopUser, elevated = Route::Elevated;
    return {
        // EWX_REBOOT or EWX_POWEROFF with EWX_FORCEIFHUNG: other programs may save; only hung ones are ended.
        {Command::RebootPC1, Route::Power, Exit(0x12)},
        {Command::ShutdownComputer1, Route::Power, Exit(0x18)},
        {Command::HideIPOnline1, user, Open(build::kVpnBenefitsUrl)},
        {Command::OpenChangelog1, user, Open(ThisProgramFolder() + L"Changelog.txt")},
        {Command::OpenEULA1, user, Open(ThisProgramFolder() + L"EULA.txt")},
        {Command::askManager1, elevated, Open(system + L"taskmgr.exe")},
        {Command::RegistryEditor1, elevated, Open(WindowsFolder() + L"regedit.exe")},
        {Command::DiskCleanup1, elevated, Open(system + L"cleanmgr.exe")},
        {Command::WindowsServices1, elevated, Open(system + L"services.msc")},
        {Command::SystemConfig1, elevated, Open(system + L"msconfig.exe")},
        {Command::EventsViewer1, elevated, Open(system + L"eventvwr.exe")},
        // Windows 10 has no wuapp.exe (the cases run without it): its Settings page, as a link.
        {Command::WindowsUpdates1, user, Open(L"ms-settings:windowsupdate")},
        {Command::WindowsFirewall1, elevated, Open(system + L"wf.msc")},
        {Command::SystemDetails1, elevated, Open(system + L"msinfo32.exe")},
        {Command::SystemRestore1, elevated, Open(system + L"rstrui.exe")},
        {Command::UACSettings1, elevated, Open(system + L"UserAccountControlSettings.exe")},
        {Command::Homepage1, user, Open(build::kHomePageUrl)},
        {Command::Label3, user, Open(build::kHomePageUrl)},
        {Command::Button5, user, Open(build::kVpnBenefitsUrl)},
        {Command::Button1, user, Open(build::kMyIpAddressUrl)},
        {Command::Image1, user, Open(build::kVpnAffiliateUrl)},
        {Command::Image2, user, Open(build::kShareUrl)},
    };
}

// The requests a click makes: a desktop-user open that the shell did not take is made again the
// program's own way; the other routes make their one request, whatever the desktop shell does.
std::vector<Call> Expected(const ClickCase& c, DesktopShell desktopShell) {
    if (c.route != Route::AsDesktopUser) return {c.request};
    if (desktopShell == DesktopShell::Opens) return {AsUser(c.request.target)};
    return {AsUser(c.request.target), c.request};
}

TEST(Form1Clicks, EachControlTakesItsRouteWithExactlyItsRequests) {
    DocumentBesideProgram changelog(L"Changelog.txt");
    DocumentBesideProgram eula(L"EULA.txt");
    const HWND form1 = reinterpret_cast<HWND>(0x1234);
    for (const DesktopShell desktopShell : {DesktopShell::Opens, DesktopShell::Fails, DesktopShell::Throws}) {
        for (const auto& c : Form1Clicks()) {
            RecordingShell shell;
            shell.desktopShell = desktopShell;
            shell.files[SystemFolder() + L"wuapp.exe"] = false;
            RecordingForm form;
            EXPECT_TRUE(HandleForm1Click(c.control, form, form1, shell)) << NameOf(c.control);
            EXPECT_EQ(shell.calls, Expected(c, desktopShell))
                << NameOf(c.control) << " with desktop shell " << static_cast<int>(desktopShell);
            EXPECT_TRUE(form.calls.empty()) << NameOf(c.control);
        }
    }
}

TEST(Form1Clicks, WindowsUpdateStartsWuappOnlyWhereTheSystemFolderHasIt) {
    const std::wstring wuapp = SystemFolder() + L"wuapp.exe";
    const struct {
        const char* name;
        std::map<std::wstring, bool> files;
        std::vector<Call> requests;
    } cases[] = {
        {"in the System folder", {{wuapp, true}}, {Open(wuapp)}},
        {"missing", {{wuapp, false}}, {AsUser(L"ms-settings:windowsupdate")}},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.files = c.files;
        RecordingForm form;
        EXPECT_TRUE(HandleForm1Click(Command::WindowsUpdates1, form, nullptr, shell)) << c.name;
        EXPECT_EQ(shell.calls, c.requests) << c.name;
    }
}

TEST(Form1Clicks, HostsFileOpensInTheSystemNotepadElevatedWithTheQuotedPath) {
    const HWND form1 = reinterpret_cast<HWND>(0x1234);
    RecordingShell shell;
    RecordingForm form;
    EXPECT_TRUE(HandleForm1Click(Command::OpenHostsFile1, form, form1, shell));
    const std::wstring system = SystemFolder();
    const Call expected{L"runas", system + L"notepad.exe", L"\"" + system + L"drivers\\etc\\hosts\"", 0, form1};
    EXPECT_EQ(shell.calls, std::vector<Call>{expected});
}

TEST(Form1Clicks, TheWindowsOwnCommandsReachItsHandlersAndRequestNothing) {
    const struct {
        Command command;
        const char* handler;
    } cases[] = {{Command::Button2, "Button2Click"},
                 {Command::Button4, "Button4Click"},
                 {Command::Exit1, "Exit1Click"},
                 {Command::RefreshState1, "RefreshState1Click"},
                 {Command::RestoreRun1, "RestoreRun1Click"},
                 {Command::Language1, "Language1Click"}};
    for (const auto& c : cases) {
        RecordingShell shell;
        RecordingForm form;
        EXPECT_TRUE(HandleForm1Click(c.command, form, nullptr, shell)) << c.handler;
        EXPECT_EQ(form.calls, std::vector<std::string>{c.handler});
        EXPECT_TRUE(shell.calls.empty()) << c.handler;
    }
}

TEST(Form1Clicks, EveryCommandOfTheWindowHasAHandlerAndOneControlOrItem) {
    DestroyForm2();  // About1 has no box to show
    std::set<Command> seen;
    for (const auto& [command, name] : CommandsOfTheWindow()) {
        EXPECT_TRUE(seen.insert(command).second) << name << " carries a command that another carries too";
        RecordingShell shell;
        RecordingForm form;
        EXPECT_TRUE(HandleForm1Click(command, form, nullptr, shell)) << name << " has no handler";
    }
}

TEST(Form1Clicks, IdsThatAreNoCommandAreNotHandledAndRequestNothing) {
    const int first = static_cast<int>(Command::Label3), last = static_cast<int>(Command::Language1);
    for (const int id : {0, first - 1, last + 1}) {
        RecordingShell shell;
        RecordingForm form;
        EXPECT_FALSE(HandleForm1Click(static_cast<Command>(id), form, nullptr, shell)) << id;
        EXPECT_TRUE(shell.calls.empty()) << id;
        EXPECT_TRUE(form.calls.empty()) << id;
    }
}

TEST(Form1Clicks, ARefusingShellIsAbsorbed) {
    RecordingShell shell;
    shell.throwOnOpen = true;
    shell.desktopShell = DesktopShell::Throws;
    RecordingForm form;
    for (const Command command : {Command::Label3, Command::askManager1, Command::Image2})
        EXPECT_NO_THROW(HandleForm1Click(command, form, nullptr, shell));
    const std::wstring taskManager = SystemFolder() + L"taskmgr.exe";
    EXPECT_EQ(shell.calls, (std::vector<Call>{AsUser(build::kHomePageUrl), Open(build::kHomePageUrl), Open(taskManager),
                                              AsUser(build::kShareUrl), Open(build::kShareUrl)}));
}

TEST(Form1Clicks, AboutWithoutTheBoxDoesNothing) {
    // Before CreateForm2 (or after DestroyForm2) there is nothing to show; the click is still ours.
    DestroyForm2();
    RecordingShell shell;
    RecordingForm form;
    EXPECT_TRUE(HandleForm1Click(Command::About1, form, nullptr, shell));
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(form.calls.empty());
}

// ---- The end of the session held off during a run -----------------------------------------

// user32's reason calls as this test sees them: what Windows was told, in order.
std::vector<std::wstring> reasonCalls;
BOOL WINAPI RecordCreate(HWND window, LPCWSTR reason) {
    reasonCalls.push_back(L"create " + std::to_wstring(reinterpret_cast<std::uintptr_t>(window)) + L" " + reason);
    return TRUE;
}
BOOL WINAPI RecordDestroy(HWND window) {
    reasonCalls.push_back(L"destroy " + std::to_wstring(reinterpret_cast<std::uintptr_t>(window)));
    return TRUE;
}
BOOL WINAPI RefuseCreate(HWND, LPCWSTR) {
    reasonCalls.push_back(L"create refused");
    return FALSE;
}

TEST(SessionEnd, HeldWhileAHoldLivesWithItsReasonInTheInterfacesLanguage) {
    const HWND form1 = reinterpret_cast<HWND>(0x1234);
    for (const char* language : {"zh", "en"}) {
        SetInterfaceLanguage(language);
        reasonCalls.clear();
        EXPECT_FALSE(SessionEndHeld()) << language;
        {
            const SessionEndHold hold(form1, {RecordCreate, RecordDestroy});
            EXPECT_TRUE(SessionEndHeld()) << language;
        }
        EXPECT_FALSE(SessionEndHeld()) << language;
        const std::wstring reason = BuiltInTexts(language).Get("Form1.ShutdownReason");
        EXPECT_EQ(reasonCalls, (std::vector<std::wstring>{L"create 4660 " + reason, L"destroy 4660"})) << language;
    }
    SetInterfaceLanguage("zh");
    EXPECT_EQ(BuiltInTexts("en").Get("Form1.ShutdownReason"),
              L"Vorlisk is changing system settings; wait until it has finished.");
}

// A system without the reason calls, or one that refuses the reason, still waits: the window's
// answer to WM_QUERYENDSESSION does not depend on them. A reason never given is not withdrawn.
TEST(SessionEnd, HeldWithoutTheReasonCallsOrWhenTheyFail) {
    const struct {
        const char* name;
        ShutdownReasonCalls calls;
        std::vector<std::wstring> made;
    } cases[] = {
        {"no reason calls", {}, {}},
        {"the reason refused", {RefuseCreate, RecordDestroy}, {L"create refused"}},
    };
    for (const auto& c : cases) {
        reasonCalls.clear();
        {
            const SessionEndHold hold(reinterpret_cast<HWND>(0x1234), c.calls);
            EXPECT_TRUE(SessionEndHeld()) << c.name;
        }
        EXPECT_FALSE(SessionEndHeld()) << c.name;
        EXPECT_EQ(reasonCalls, c.made) << c.name;
    }
}

TEST(SessionEnd, TheReasonCallsAreUser32s) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const ShutdownReasonCalls calls = User32ShutdownReasonCalls();
    EXPECT_EQ(reinterpret_cast<void*>(calls.create),
              reinterpret_cast<void*>(GetProcAddress(user32, "ShutdownBlockReasonCreate")));
    EXPECT_EQ(reinterpret_cast<void*>(calls.destroy),
              reinterpret_cast<void*>(GetProcAddress(user32, "ShutdownBlockReasonDestroy")));
    EXPECT_NE(calls.create, nullptr);
    EXPECT_NE(calls.destroy, nullptr);
}

// ---- The addresses: one site, the share link carrying the home page verbatim ---------------

TEST(BuildSettings, TheSiteAddressesHangBelowTheHomePage) {
    const std::wstring home = build::kHomePageUrl;
    EXPECT_EQ(home, L"https://" + std::wstring(build::kSiteAddressText) + L"/");
    EXPECT_EQ(std::wstring(build::kVpnBenefitsUrl), home + L"vpn-benefits/");
    EXPECT_EQ(std::wstring(build::kMyIpAddressUrl), home + L"my-ip-address/");
    const std::wstring affiliate = build::kVpnAffiliateUrl;
    EXPECT_EQ(affiliate.rfind(home + L"goto/", 0), 0u);
    EXPECT_GT(affiliate.size(), (home + L"goto/").size());
    EXPECT_NE(affiliate.back(), L'/');
}

TEST(BuildSettings, TheShareLinkCarriesTheHomePageUnencoded) {
    const std::wstring share = build::kShareUrl;
    const std::wstring tail = L"?u=" + std::wstring(build::kHomePageUrl);
    ASSERT_GE(share.size(), tail.size());
    EXPECT_EQ(share.substr(share.size() - tail.size()), tail);
}

// ---- Documents beside the program -------------------------------------------------------------

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"vorlisk-menus-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        for (const wchar_t* name : {L"EULA.txt"}) {
            RemoveDirectoryW((path_ + name).c_str());
            DeleteFileW((path_ + name).c_str());
        }
        RemoveDirectoryW(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

TEST(Documents, OnlyAFileOfThatNameIsOpened) {
    enum class Beside { Nothing, File, FolderOfThatName };
    const struct {
        Beside beside;
        bool opened;
    } cases[] = {{Beside::Nothing, false}, {Beside::File, true}, {Beside::FolderOfThatName, false}};
    for (const auto& c : cases) {
        TempFolder folder;
        const std::wstring path = folder.Path() + L"EULA.txt";
        if (c.beside == Beside::File) {
            ASSERT_TRUE(CreateEmptyFile(path));
        }
        if (c.beside == Beside::FolderOfThatName) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        }
        RecordingShell shell;
        OpenIfFileExists(shell, folder.Path(), L"EULA.txt");
        EXPECT_EQ(shell.calls, c.opened ? std::vector<Call>{AsUser(path)} : std::vector<Call>{})
            << static_cast<int>(c.beside);
    }
}

TEST(Documents, TheProgramsOwnFolderCountsNotTheCurrentOne) {
    const std::wstring name = L"menus-test-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DocumentBesideProgram document(name);
    TempFolder elsewhere;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));
    ASSERT_TRUE(CreateEmptyFile(elsewhere.Path() + L"EULA.txt"));  // a decoy in the current folder

    RecordingShell shell;
    OpenBesideProgram(shell, name);
    OpenBesideProgram(shell, L"no-such-document.txt");
    const bool eulaBeside = GetFileAttributesW((ThisProgramFolder() + L"EULA.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!eulaBeside) OpenBesideProgram(shell, L"EULA.txt");  // only the decoy exists: nothing opens
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(shell.calls, std::vector<Call>{AsUser(document.Path())});
    EXPECT_EQ(ProgramFolder(), ThisProgramFolder());
}

// ---- The real desktop-shell route, as far as Wine's desktop shell shows it --------------------

// COM as the program's user-interface thread has it, for the length of one test.
class Apartment {
public:
    Apartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    bool Ready() const { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

// A document type whose "open" runs a command that ends at once, in this test's own prefix.
class HarmlessDocumentType {
public:
    HarmlessDocumentType() {
        const std::wstring command = L"\"" + SystemFolder() + L"cmd.exe\" /c exit";
        Set(L"Software\\Classes\\.menustest", L"menustestfile");
        Set(L"Software\\Classes\\menustestfile\\shell\\open\\command", command);
    }
    ~HarmlessDocumentType() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.menustest");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\menustestfile");
    }
    HarmlessDocumentType(const HarmlessDocumentType&) = delete;
    HarmlessDocumentType& operator=(const HarmlessDocumentType&) = delete;

private:
    static void Set(const std::wstring& key, const std::wstring& value) {
        const auto status = RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REG_SZ, value.c_str(),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS) throw std::runtime_error("cannot register the test document type");
    }
};

// The cases ask the prefix's real desktop shell, which a fresh prefix may not have started yet.
class DesktopShellRoute : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::WaitForDesktopShell()) << "the desktop shell did not answer within a minute";
    }
};

TEST_F(DesktopShellRoute, AnswersWhetherTheDesktopShellStartedTheTarget) {
    HarmlessDocumentType type;
    const std::wstring name = L"menus-test-" + std::to_wstring(GetCurrentProcessId()) + L".menustest";
    DocumentBesideProgram document(name);
    const struct {
        std::wstring target;
        bool withCom;
        bool opened;
    } cases[] = {
        {document.Path(), true, true},
        // The shell answers S_FALSE for what it could not start: not a success.
        {ThisProgramFolder() + L"no-such-document.menustest", true, false},
        // A thread without COM never reaches the shell.
        {document.Path(), false, false},
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        bool opened = !c.opened;
        std::thread([&] {
            std::unique_ptr<Apartment> apartment;
            if (c.withCom) apartment = std::make_unique<Apartment>();
            opened = RealShellAndPower().OpenAsDesktopUser(c.target);
        }).join();
        EXPECT_EQ(opened, c.opened) << "case " << index;
    }
}

// ---- The About box ----------------------------------------------------------------------------

HWND MakeOwner() {
    // A plain top-level window standing in for the main window, away from the screen's middle.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 30, 751, 620,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(owner, SW_SHOW);
    return owner;
}

std::wstring TextOf(HWND window) {
    wchar_t buffer[256];
    const int length = GetWindowTextW(window, buffer, 256);
    return std::wstring(buffer, length);
}

HWND Child(HWND parent, const std::wstring& text) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TextOf(child) == text) return child;
    return nullptr;
}

RECT ClientRectIn(HWND parent, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = MakeOwner();
        ASSERT_NE(owner_, nullptr) << "no display";
        CreateForm2(GetModuleHandleW(nullptr), owner_, shell_);
        ASSERT_NE(Form2(), nullptr);
        ASSERT_NE(Form2()->Handle(), nullptr);
    }
    void TearDown() override {
        DestroyForm2();
        if (owner_) DestroyWindow(owner_);
    }
    HWND Box() const { return Form2()->Handle(); }

    RecordingShell shell_;
    HWND owner_ = nullptr;
};

TEST_F(AboutBox, IsCreatedHiddenWithItsFrameAndCaption) {
    EXPECT_FALSE(IsWindowVisible(Box()));
    EXPECT_EQ(TextOf(Box()), L"关于");
    RECT client{};
    GetClientRect(Box(), &client);
    EXPECT_EQ(client.right, 374);
    EXPECT_EQ(client.bottom, 226);
    const LONG style = GetWindowLongW(Box(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(GetWindow(Box(), GW_OWNER), owner_);
}

TEST_F(AboutBox, HoldsItsLabelsAndOneButtonWithTheirFonts) {
    const struct {
        std::wstring text;
        RECT rect;
        LONG height;
        bool bold, underline, tabStop;
    } controls[] = {
        {L"Vorlisk", {34, 32, 126, 48}, -13, true, false, false},
        {L"1.5.0.0┊（2019年3月10日版）", {34, 63, 190, 76}, -11, true, false, false},
        {build::kSiteAddressText, {34, 94, 144, 107}, -11, true, true, false},
        {L"最终用户许可协议", {34, 125, 130, 138}, -11, true, true, false},
        {L"购买VPN服务", {33, 162, 159, 187}, -11, false, false, true},
    };
    int children = 0;
    for (HWND child = GetWindow(Box(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 5);  // no OK or Cancel button
    for (const auto& expected : controls) {
        const HWND child = Child(Box(), expected.text);
        ASSERT_NE(child, nullptr) << testing::PrintToString(expected.rect.left);
        const RECT rect = ClientRectIn(Box(), child);
        EXPECT_EQ(rect.left, expected.rect.left);
        EXPECT_EQ(rect.top, expected.rect.top);
        EXPECT_EQ(rect.bottom, expected.rect.bottom);
        // As designed, or wider where this system's font sets the text wider: never clipped.
        EXPECT_GE(rect.right, expected.rect.right);
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), sizeof font, &font));
        EXPECT_STREQ(font.lfFaceName, L"Tahoma");
        EXPECT_EQ(font.lfHeight, expected.height);
        EXPECT_EQ(font.lfWeight >= FW_BOLD, expected.bold);
        EXPECT_EQ(font.lfUnderline != 0, expected.underline);
        EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
        EXPECT_EQ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0, expected.tabStop);
    }
}

// What the test sees from inside the modal loop, where ShowModal has not yet returned.
struct InsideModal {
    bool boxShowing = false;
    bool ownerEnabled = true;
    bool centred = false;
    bool stillShowingAfterLinks = false;
    bool ownerStillDisabled = false;
    bool showingAfterAboutAgain = false;
};

InsideModal* inside = nullptr;
HWND insideOwner = nullptr;

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

void Click(HWND control) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void CALLBACK WhileModal(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const HWND box = Form2()->Handle();
    inside->boxShowing = IsWindowVisible(box) != FALSE;
    inside->ownerEnabled = IsWindowEnabled(insideOwner) != FALSE;
    const RECT a = WindowRect(insideOwner), b = WindowRect(box);
    inside->centred = std::abs((a.left + a.right) - (b.left + b.right)) <= 1 &&
                      std::abs((a.top + a.bottom) - (b.top + b.bottom)) <= 1;

    Click(Child(box, build::kSiteAddressText));
    SendMessageW(Child(box, L"购买VPN服务"), BM_CLICK, 0, 0);
    Click(Child(box, L"最终用户许可协议"));
    inside->stillShowingAfterLinks = IsWindowVisible(box) != FALSE;
    inside->ownerStillDisabled = IsWindowEnabled(insideOwner) == FALSE;

    // The close box, taken up by the modal loop once this callback returns.
    PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);

    // Already showing: a second About returns at once. Were it to nest a modal loop of its own, that
    // loop would take the close above and return with the box hidden.
    RecordingShell ignored;
    RecordingForm form;
    HandleForm1Click(Command::About1, form, insideOwner, ignored);
    inside->showingAfterAboutAgain = IsWindowVisible(box) != FALSE;
}

TEST_F(AboutBox, ShowsModallyCentredOverItsOwnerUntilClosedAndKeepsItsLinksInside) {
    DocumentBesideProgram eula(L"EULA.txt");
    for (int showing = 1; showing <= 2; ++showing) {  // the same box, shown twice
        shell_.calls.clear();
        InsideModal seen;
        inside = &seen;
        insideOwner = owner_;
        // Runs as soon as the modal loop takes messages: no waiting on the clock.
        ASSERT_NE(SetTimer(nullptr, 0, 0, &WhileModal), 0u);
        RecordingShell unused;
        RecordingForm form;
        EXPECT_TRUE(HandleForm1Click(Command::About1, form, owner_, unused));
        EXPECT_TRUE(unused.calls.empty());

        EXPECT_TRUE(seen.boxShowing) << showing;
        EXPECT_FALSE(seen.ownerEnabled) << showing;
        EXPECT_TRUE(seen.centred) << showing;
        EXPECT_TRUE(seen.stillShowingAfterLinks) << showing;
        EXPECT_TRUE(seen.ownerStillDisabled) << showing;
        EXPECT_TRUE(seen.showingAfterAboutAgain) << showing;
        EXPECT_EQ(shell_.calls, (std::vector<Call>{AsUser(build::kHomePageUrl), AsUser(build::kVpnBenefitsUrl),
                                                   AsUser(eula.Path())}))
            << showing;

        EXPECT_FALSE(IsWindowVisible(Box())) << showing;
        EXPECT_TRUE(IsWindow(Box())) << showing;  // hidden, not destroyed
        EXPECT_TRUE(IsWindowEnabled(owner_)) << showing;
    }
}

}  // namespace
}  // namespace vorlisk

int main(int argc, char** argv) {
    // The runner asks its driver for a screenshot with --show; this test has none to give.
    if (argc > 1 && std::strcmp(argv[1], "--show") == 0) return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
