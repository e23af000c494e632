// The real vorlisk.exe under Wine: its menus, links and About box, end to end. Runs in a Wine prefix
// of its own, where every program, snap-in, document viewer and browser that a click can start is
// replaced by a recorder that writes down what was started and by which process; the prefix's
// browser is switched off. Wine's desktop shell (explorer) takes requests made through it, so the
// links and documents are seen started by explorer, the administrator tools by the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "build_settings.h"
#include "engine/base/text.h"
#include "tests/gui/desktop_shell.h"
#include "tests/gui/gui_driver.h"

namespace vorlisk::gui {
namespace {

using namespace std::chrono_literals;

const std::wstring kLog = L"C:\\menus-opened.log";
const std::wstring kRecorder = L"C:\\menus-recorder\\recorder.exe";
const std::wstring kDecoys = L"C:\\menus-decoys\\";

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetSystemDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer) + L"\\";
}

std::wstring WindowsFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetWindowsDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer) + L"\\";
}

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// One start seen by the recorder: the image that ran, the image that started it and the whole
// command line.
struct Started {
    std::wstring image;
    std::wstring parent;
    std::wstring commandLine;
};

std::vector<Started> ReadLog() {
    std::vector<Started> starts;
    std::ifstream file(ToUtf8(L"C:\\menus-opened.log"), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        const std::wstring text = FromUtf8(line);
        const auto bar = text.find(L'|');
        const auto second = bar == std::wstring::npos ? bar : text.find(L'|', bar + 1);
        if (second != std::wstring::npos)
            starts.push_back({text.substr(0, bar), text.substr(bar + 1, second - bar - 1), text.substr(second + 1)});
    }
    return starts;
}

// The starts after the first `seen`, once there are `seen + count` (or what there is after 30 s).
std::vector<Started> WaitForStarts(size_t seen, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::vector<Started> starts = ReadLog();
    while (starts.size() < seen + count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        starts = ReadLog();
    }
    return {starts.begin() + std::min(seen, starts.size()), starts.end()};
}

void SetString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    const auto status = RegSetKeyValueW(root, key.c_str(), name.empty() ? nullptr : name.c_str(), REG_SZ,
                                        value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot write " + ToUtf8(key));
}

std::wstring ThisFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return Folder(self);
}

void Copy(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy to " + ToUtf8(to));
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::ofstream(ToUtf8(path), std::ios::binary) << text;
}

// Programs of the Utilities menu present in this prefix, each replaced by the recorder. "wuapp.exe"
// is left missing from the System folder, as on Windows 10, but for the test that puts it there.
const std::wstring kSystemPrograms[] = {L"taskmgr.exe", L"cleanmgr.exe", L"msconfig.exe", L"eventvwr.exe",
                                        L"msinfo32.exe", L"rstrui.exe", L"UserAccountControlSettings.exe",
                                        L"notepad.exe"};

void PreparePrefix() {
    CreateDirectoryW(L"C:\\menus-recorder", nullptr);
    Copy(ThisFolder() + L"menus_recorder.exe", kRecorder);
    const std::wstring overrides = L"Software\\Wine\\DllOverrides";
    for (const auto& name : kSystemPrograms) {
        Copy(kRecorder, SystemFolder() + name);
        SetString(HKEY_CURRENT_USER, overrides, name, L"native");  // our file, not Wine's own program
    }
    Copy(kRecorder, WindowsFolder() + L"regedit.exe");
    SetString(HKEY_CURRENT_USER, overrides, L"regedit.exe", L"native");
    // Nothing leaves the sandbox: the prefix's browser is off, and the recorder takes every address.
    SetString(HKEY_CURRENT_USER, overrides, L"winebrowser.exe", L"");
    const std::wstring record = L"\"" + kRecorder + L"\" \"%1\"";
    for (const wchar_t* protocol : {L"http", L"https", L"ms-settings"}) {
        SetString(HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Classes\\") + protocol, L"URL Protocol", L"");
        SetString(HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Classes\\") + protocol + L"\\shell\\open\\command", L"", record);
    }
    SetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.txt", L"", L"txtfile");
    SetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\txtfile\\shell\\open\\command", L"", record);
    SetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.msc", L"", L"mscfile");
    SetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\mscfile\\shell\\open\\command", L"", record);
    for (const wchar_t* snapIn : {L"services.msc", L"wf.msc"}) WriteText(SystemFolder() + snapIn, "");

    // Planted copies where a bare program name would also be looked for: a folder on PATH and the
    // user's App Paths. The program must never start them.
    CreateDirectoryW(kDecoys.c_str(), nullptr);
    Copy(kRecorder, kDecoys + L"wuapp.exe");
    Copy(kRecorder, kDecoys + L"taskmgr.exe");
    SetString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wuapp.exe", L"",
              kDecoys + L"wuapp.exe");
    wchar_t path[32767] = {};
    GetEnvironmentVariableW(L"PATH", path, 32767);
    SetEnvironmentVariableW(L"PATH", (kDecoys + L";" + path).c_str());  // inherited by the program

    DeleteFileW(kLog.c_str());
}

// Chooses a menu item with the keyboard, as a user without a mouse would: the menu bar, Right to
// the menu, Down into it and to the item (separators are skipped), Enter.
void ChooseMenuItem(HWND form1, int menu, int item) {
    PostMessageW(form1, WM_SYSCOMMAND, SC_KEYMENU, 0);
    auto key = [form1](WPARAM vk) {
        PostMessageW(form1, WM_KEYDOWN, vk, 1);
        PostMessageW(form1, WM_KEYUP, vk, 0xC0000001);
    };
    for (int i = 0; i < menu; ++i) key(VK_RIGHT);
    key(VK_DOWN);
    for (int i = 0; i < item; ++i) key(VK_DOWN);
    key(VK_RETURN);
}

HWND Descendant(HWND parent, const std::wstring& text) {
    for (HWND child : Children(parent))
        if (Text(child) == text) return child;
    return nullptr;
}

HWND DescendantAt(HWND form, RECT place) {
    for (HWND child : Children(form)) {
        const RECT r = RectIn(child, form);
        if (r.left == place.left && r.top == place.top && r.right == place.right && r.bottom == place.bottom) return child;
    }
    return nullptr;
}

void ClickWithMouse(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// The About box of the program's process, if it has one.
HWND AboutBox(DWORD processId) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TForm2", nullptr); w; w = FindWindowExW(nullptr, w, L"TForm2", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == processId) return w;
    }
    return nullptr;
}

int AboutBoxes(DWORD processId) {
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TForm2", nullptr); w; w = FindWindowExW(nullptr, w, L"TForm2", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        count += pid == processId;
    }
    return count;
}

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class MenusEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PreparePrefix(); }
    // The links are seen started by the desktop shell only once it answers: a fresh prefix may not have
    // it yet.
    void SetUp() override {
        ASSERT_TRUE(WaitForDesktopShell()) << "the desktop shell did not answer within a minute";
    }
};

// How a case is clicked: a menu item by its place, or a control of the main window.
struct Target {
    const char* control;
    int menu = -1, item = -1;    // a menu item
    const wchar_t* text = nullptr;  // a control found by its text
    RECT place{};                // else a control found by its place
    bool button = false;
};

void ClickTarget(const Program& program, const Target& target) {
    HWND form1 = program.Window();
    if (target.menu >= 0) return ChooseMenuItem(form1, target.menu, target.item);
    HWND control = target.text ? Descendant(form1, target.text) : DescendantAt(form1, target.place);
    if (!control) throw std::runtime_error(std::string("no control ") + target.control);
    if (target.button)
        PostMessageW(control, BM_CLICK, 0, 0);
    else
        ClickWithMouse(control);
}

TEST_F(MenusEndToEnd, EachMenuItemAndLinkStartsItsTargetAndNothingElse) {
    Program program(L"menus");
    WriteText(program.FolderPath() + L"EULA.txt", "licence\r\n");
    WriteText(program.FolderPath() + L"Changelog.txt", "changes\r\n");
    Copy(kRecorder, program.FolderPath() + L"wuapp.exe");  // planted beside the program, too
    program.Start();

    const std::wstring system = Lower(SystemFolder());
    const std::wstring recorder = Lower(kRecorder);
    const std::wstring folder = Lower(program.FolderPath());
    auto quoted = [](const std::wstring& text) { return L"\"" + Lower(text) + L"\""; };
    // Who starts it: the desktop shell, as the signed-in user, or the program with its own rights.
    const std::wstring shell = system + L"explorer.exe";
    const std::wstring self = folder + L"vorlisk.exe";
    const struct {
        Target target;
        std::wstring image;         // lower case
        std::wstring argument;      // lower case; must occur in the command line
        std::wstring startedBy;     // lower case
    } cases[] = {
        {{"HideIPOnline1", 0, 2}, recorder, quoted(build::kVpnBenefitsUrl), shell},
        {{"OpenChangelog1", 0, 3}, recorder, quoted(folder + L"Changelog.txt"), shell},
        {{"OpenEULA1", 0, 4}, recorder, quoted(folder + L"EULA.txt"), shell},
        {{"askManager1", 1, 0}, system + L"taskmgr.exe", L"", self},
        {{"RegistryEditor1", 1, 1}, Lower(WindowsFolder()) + L"regedit.exe", L"", self},
        {{"DiskCleanup1", 1, 2}, system + L"cleanmgr.exe", L"", self},
        {{"WindowsServices1", 1, 3}, recorder, quoted(system + L"services.msc"), self},
        {{"SystemConfig1", 1, 4}, system + L"msconfig.exe", L"", self},
        {{"EventsViewer1", 1, 5}, system + L"eventvwr.exe", L"", self},
        // No wuapp.exe in the System folder: the Settings page, as a link; no planted copy starts.
        {{"WindowsUpdates1", 1, 6}, recorder, quoted(L"ms-settings:windowsupdate"), shell},
        {{"WindowsFirewall1", 1, 7}, recorder, quoted(system + L"wf.msc"), self},
        {{"OpenHostsFile1", 1, 8}, system + L"notepad.exe", quoted(system + L"drivers\\etc\\hosts"), self},
        {{"SystemDetails1", 1, 9}, system + L"msinfo32.exe", L"", self},
        {{"SystemRestore1", 1, 10}, system + L"rstrui.exe", L"", self},
        {{"UACSettings1", 1, 11}, system + L"useraccountcontrolsettings.exe", L"", self},
        {{"Homepage1", 2, 0}, recorder, quoted(build::kHomePageUrl), shell},
        {{"Label3", -1, -1, build::kSiteAddressText}, recorder, quoted(build::kHomePageUrl), shell},
        {{"Button5", -1, -1, L"立即获取VPN", {}, true}, recorder, quoted(build::kVpnBenefitsUrl), shell},
        {{"Button1", -1, -1, L"我的IP地址", {}, true}, recorder, quoted(build::kMyIpAddressUrl), shell},
        {{"Image1", -1, -1, nullptr, {576, 88, 736, 554}}, recorder, quoted(build::kVpnAffiliateUrl), shell},
        {{"Image2", -1, -1, nullptr, {338, 531, 396, 552}}, recorder, quoted(build::kShareUrl), shell},
    };
    for (const auto& c : cases) {
        const size_t seen = ReadLog().size();
        ClickTarget(program, c.target);
        const auto starts = WaitForStarts(seen, 1);
        ASSERT_EQ(starts.size(), 1u) << c.target.control;
        EXPECT_EQ(ToUtf8(Lower(starts[0].image)), ToUtf8(c.image)) << c.target.control;
        EXPECT_NE(Lower(starts[0].commandLine).find(c.argument), std::wstring::npos)
            << c.target.control << ": " << ToUtf8(starts[0].commandLine);
        EXPECT_EQ(ToUtf8(Lower(starts[0].parent)), ToUtf8(c.startedBy)) << c.target.control;
        EXPECT_TRUE(program.Running()) << c.target.control;
    }
}

TEST_F(MenusEndToEnd, WindowsUpdateStartsWuappFromTheSystemFolderWhereItIsThere) {
    const std::wstring wuapp = SystemFolder() + L"wuapp.exe";
    Copy(kRecorder, wuapp);
    struct Removed {
        std::wstring path;
        ~Removed() { DeleteFileW(path.c_str()); }  // the other tests see the System folder without it
    } removed{wuapp};
    Program program(L"menus-wuapp");
    program.Start();

    const size_t seen = ReadLog().size();
    ChooseMenuItem(program.Window(), 1, 6);
    const auto starts = WaitForStarts(seen, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(ToUtf8(Lower(starts[0].image)), ToUtf8(Lower(wuapp)));
    EXPECT_EQ(ToUtf8(Lower(starts[0].parent)), ToUtf8(Lower(program.FolderPath() + L"vorlisk.exe")));
    EXPECT_EQ(Lower(starts[0].commandLine).find(L"ms-settings"), std::wstring::npos) << ToUtf8(starts[0].commandLine);
}

TEST_F(MenusEndToEnd, ThePlantedCopiesWouldBeFoundByABareName) {
    // What the full paths guard against, shown in this very prefix: the shell finds a bare name
    // outside the System folder.
    const size_t seen = ReadLog().size();
    ShellExecuteW(nullptr, L"open", L"wuapp.exe", nullptr, nullptr, SW_SHOW);
    const auto starts = WaitForStarts(seen, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Lower(Folder(starts[0].image)), Lower(kDecoys));
}

TEST_F(MenusEndToEnd, DocumentsThatAreMissingOrFoldersOpenNothing) {
    Program program(L"menus-nodocs");
    CreateDirectoryW((program.FolderPath() + L"EULA.txt").c_str(), nullptr);  // a folder of that name
    // and no Changelog.txt at all; the ones in the current folder must not count
    program.Start(L"C:\\menus-recorder");
    WriteText(L"C:\\menus-recorder\\Changelog.txt", "elsewhere\r\n");
    WriteText(L"C:\\menus-recorder\\EULA.txt", "elsewhere\r\n");

    const size_t seen = ReadLog().size();
    ChooseMenuItem(program.Window(), 0, 3);  // OpenChangelog1
    ChooseMenuItem(program.Window(), 0, 4);  // OpenEULA1
    ChooseMenuItem(program.Window(), 2, 0);  // Homepage1: the one start expected
    const auto starts = WaitForStarts(seen, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(Lower(starts[0].commandLine).find(Lower(build::kHomePageUrl)), std::wstring::npos)
        << ToUtf8(starts[0].commandLine);
    EXPECT_TRUE(program.Running());
    DeleteFileW(L"C:\\menus-recorder\\Changelog.txt");
    DeleteFileW(L"C:\\menus-recorder\\EULA.txt");
}

// While it lives, the desktop shell's window list (ShellWindows) is redirected to a class whose
// server is the recorder: COM starts it for the program's request (the log shows the recorder with
// "-Embedding"), it ends without serving, and the desktop shell cannot be reached.
class DesktopShellUnreachable {
public:
    DesktopShellUnreachable() {
        SetString(HKEY_LOCAL_MACHINE, kTreatAs, L"", kStandIn);
        SetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\" + kStandIn + L"\\LocalServer32", L"", kRecorder);
    }
    ~DesktopShellUnreachable() {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kTreatAs.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\CLSID\\" + kStandIn).c_str());
    }
    DesktopShellUnreachable(const DesktopShellUnreachable&) = delete;
    DesktopShellUnreachable& operator=(const DesktopShellUnreachable&) = delete;

private:
    const std::wstring kTreatAs = L"Software\\Classes\\CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\\TreatAs";
    const std::wstring kStandIn = L"{6D3E8B1A-5C21-4F7E-9A0B-3C4D5E6F7A81}";
};

TEST_F(MenusEndToEnd, WithoutADesktopShellLinksAndDocumentsAreOpenedByTheProgramAfterTheAttempt) {
    DesktopShellUnreachable unreachable;
    Program program(L"menus-noshell");
    WriteText(program.FolderPath() + L"EULA.txt", "licence\r\n");
    program.Start();
    const std::wstring self = Lower(program.FolderPath() + L"vorlisk.exe");
    const std::wstring recorder = Lower(kRecorder);

    // An administrator tool never asks the desktop shell: its own start is the only one.
    size_t seen = ReadLog().size();
    ChooseMenuItem(program.Window(), 1, 0);  // askManager1
    auto starts = WaitForStarts(seen, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Lower(starts[0].image), Lower(SystemFolder() + L"taskmgr.exe")) << ToUtf8(starts[0].commandLine);
    EXPECT_EQ(Lower(starts[0].parent), self);

    const struct {
        const char* control;
        int menu, item;
        std::wstring target;
    } cases[] = {
        {"Homepage1", 2, 0, build::kHomePageUrl},
        {"OpenEULA1", 0, 4, program.FolderPath() + L"EULA.txt"},
    };
    for (const auto& c : cases) {
        seen = ReadLog().size();
        ChooseMenuItem(program.Window(), c.menu, c.item);
        starts = WaitForStarts(seen, 2);
        ASSERT_EQ(starts.size(), 2u) << c.control;
        // First the attempt through the desktop shell...
        EXPECT_EQ(Lower(starts[0].image), recorder) << c.control;
        EXPECT_NE(Lower(starts[0].commandLine).find(L"-embedding"), std::wstring::npos)
            << c.control << ": " << ToUtf8(starts[0].commandLine);
        // ...then the program's own start of the target.
        EXPECT_EQ(Lower(starts[1].image), recorder) << c.control;
        EXPECT_NE(Lower(starts[1].commandLine).find(L"\"" + Lower(c.target) + L"\""), std::wstring::npos)
            << c.control << ": " << ToUtf8(starts[1].commandLine);
        EXPECT_EQ(Lower(starts[1].parent), self) << c.control;
        EXPECT_TRUE(program.Running()) << c.control;
    }
}

TEST_F(MenusEndToEnd, AboutBoxIsModalOverTheMainWindowKeepsItsLinksAndClosesByItsCloseBox) {
    Program program(L"menus-about");
    WriteText(program.FolderPath() + L"EULA.txt", "licence\r\n");
    program.Start();
    const HWND form1 = program.Window();
    const DWORD pid = program.ProcessId();
    ASSERT_EQ(AboutBoxes(pid), 1);
    const HWND about = AboutBox(pid);
    EXPECT_FALSE(IsWindowVisible(about));  // created hidden at start

    for (int showing = 1; showing <= 2; ++showing) {
        ChooseMenuItem(form1, 2, 1);  // About1
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(about) != FALSE; })) << showing;
        EXPECT_FALSE(IsWindowEnabled(form1)) << showing;
        EXPECT_EQ(Text(about), L"关于");
        RECT a{}, b{};
        GetWindowRect(form1, &a);
        GetWindowRect(about, &b);
        EXPECT_NEAR((a.left + a.right) / 2, (b.left + b.right) / 2, 1) << showing;
        EXPECT_NEAR((a.top + a.bottom) / 2, (b.top + b.bottom) / 2, 1) << showing;

        // One link at a time: each starts a process of its own, and two of them would race to the log.
        const std::pair<std::function<void()>, std::wstring> links[] = {
            {[&] { ClickWithMouse(Descendant(about, build::kSiteAddressText)); }, Lower(build::kHomePageUrl)},
            {[&] { PostMessageW(Descendant(about, L"购买VPN服务"), BM_CLICK, 0, 0); }, Lower(build::kVpnBenefitsUrl)},
            {[&] { ClickWithMouse(Descendant(about, L"最终用户许可协议")); }, Lower(program.FolderPath() + L"EULA.txt")},
        };
        for (const auto& [click, target] : links) {
            const size_t seen = ReadLog().size();
            click();
            const auto starts = WaitForStarts(seen, 1);
            ASSERT_EQ(starts.size(), 1u) << showing << " " << ToUtf8(target);
            EXPECT_NE(Lower(starts[0].commandLine).find(target), std::wstring::npos)
                << ToUtf8(starts[0].commandLine);
            EXPECT_EQ(Lower(starts[0].parent), Lower(SystemFolder() + L"explorer.exe")) << ToUtf8(target);
        }
        EXPECT_TRUE(IsWindowVisible(about)) << showing;  // the links leave it open...
        EXPECT_FALSE(IsWindowEnabled(form1)) << showing;  // ...and modal

        PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(about) && IsWindowEnabled(form1); })) << showing;
        EXPECT_EQ(AboutBoxes(pid), 1) << showing;  // the same box again, never a second one
        EXPECT_TRUE(program.Running());
    }
}

}  // namespace
}  // namespace vorlisk::gui

int main(int argc, char** argv) {
    // The runner asks its driver for a screenshot with --show; this one has none to give.
    if (argc > 1 && std::strcmp(argv[1], "--show") == 0) return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
