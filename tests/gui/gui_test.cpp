// The real vorlisk.exe under Wine, driven from outside on a virtual display: its window, the saved
// selection, apply and undo runs, and what a run does when something goes wrong.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "app/main_window_layout.h"
#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/run/state.h"
#include "engine/settings/languages.h"
#include "engine/windows/base/handle.h"
#include "tests/gui/gui_driver.h"
#include "tests/gui/layout_check.h"

namespace vorlisk::gui {
namespace {

using namespace std::chrono_literals;

const std::wstring kSuccess = L"Changes have been applied successfully.\r\nDo you want to reboot the PC now?";
const std::wstring kBeginMarker = L"# [BEGIN] Vorlisk - Block Microsoft Telemetry Hosts";

std::wstring HostsPath() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\drivers\\etc\\hosts";
}

// Answers the next box, which must carry `text`; returns false when none came.
void ExpectBox(Program& program, const std::wstring& text, int answer) {
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message box; expected: " << ToUtf8(text);
    EXPECT_EQ(ToUtf8(Program::MessageText(box)), ToUtf8(text));
    Program::Answer(box, answer);
    ASSERT_TRUE(program.WaitUntilGone(box));
}

// A whole run from the Apply (or Undo) button: No to the restore point, then the final question.
void RunFromButton(Program& program, const wchar_t* button, const std::wstring& finalText) {
    program.Click(program.Button(button));
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    ExpectBox(program, finalText, IDNO);
}

bool Idle(Program& program) {
    HWND bar = FindWindowExW(program.Window(), nullptr, PROGRESS_CLASSW, nullptr);
    return IsWindowEnabled(program.Button(L"应用所选内容")) && IsWindowEnabled(program.Button(L"撤消所选内容")) &&
           (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) == 0;
}

void UntickAll(Program& program) {
    for (const Tweak* tweak : TweaksInComponentOrder()) {
        HWND box = program.CheckBox(tweak->Control);
        if (program.Checked(box)) SendMessageW(box, BM_CLICK, 0, 0);
    }
}

std::set<std::wstring> TickedBoxes(Program& program) {
    std::set<std::wstring> ticked;
    for (const Tweak* tweak : TweaksInComponentOrder())
        if (program.Checked(program.CheckBox(tweak->Control))) ticked.insert(tweak->Control);
    return ticked;
}

// ---- Registry expectations from the catalogue's own lists ----

struct ValueKey {
    RegistryRoot root;
    std::wstring path, name;
    bool operator<(const ValueKey& o) const {
        return std::tie(root, path, name) < std::tie(o.root, o.path, o.name);
    }
};
struct Expected {
    bool present = false;
    bool isDword = true;
    DWORD dword = 0;
    std::wstring text;
};

void Collect(const ActionList& list, std::map<ValueKey, Expected>& out) {
    for (const TweakAction& a : list) {
        switch (a.kind) {
        case ActionKind::SetDword: out[{a.root, a.path, a.name}] = {true, true, static_cast<DWORD>(a.value), {}}; break;
        case ActionKind::SetString:
            if (a.text.query == TextQuery::None) out[{a.root, a.path, a.name}] = {true, false, 0, a.text.before};
            break;
        case ActionKind::DeleteValue: out[{a.root, a.path, a.name}] = {}; break;
        case ActionKind::If:
            if (a.condition.kind == ConditionKind::Is64BitOs) Collect(a.steps, out);  // wine64 is a 64-bit system
            break;
        case ActionKind::Guarded: Collect(a.steps, out); break;
        default: break;
        }
    }
}

void ExpectRegistry(const std::map<ValueKey, Expected>& expected) {
    for (const auto& [key, want] : expected) {
        BYTE data[2048] = {};
        DWORD size = sizeof data, type = 0;
        const LSTATUS status = RegGetValueW(key.root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                            key.path.c_str() + 1, key.name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                                            &type, data, &size);
        const std::string where = ToUtf8(key.path + L" " + key.name);
        if (!want.present) {
            EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << where;
        } else if (want.isDword) {
            ASSERT_EQ(status, ERROR_SUCCESS) << where;
            EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << where;
            EXPECT_EQ(*reinterpret_cast<DWORD*>(data), want.dword) << where;
        } else {
            ASSERT_EQ(status, ERROR_SUCCESS) << where;
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << where;
            EXPECT_EQ(ToUtf8(reinterpret_cast<wchar_t*>(data)), ToUtf8(want.text)) << where;
        }
    }
}

std::map<ValueKey, Expected> TrackingRegistry(bool undo) {
    std::map<ValueKey, Expected> expected;
    for (const Tweak* tweak : TweaksInRunOrder())
        if (tweak->Tab == TabPage::Tracking) Collect(undo ? tweak->UndoList : tweak->ApplyList, expected);
    return expected;
}

// ---- The window ----

TEST(MainWindow, FirstStartShowsTheLayoutWithTheTrackingBoxesTicked) {
    Program program(L"first-start");
    program.Start();
    HWND form = program.Window();
    EXPECT_EQ(ToUtf8(Text(form)), "Vorlisk V1.5");
    ExpectMainWindowLayout(program, 96);

    HWND tabs = FindWindowExW(form, nullptr, L"SysTabControl32", nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 6);

    std::set<std::wstring> tracking;
    for (const Tweak& t : TrackingTab().tweaks) tracking.insert(t.Control);
    EXPECT_EQ(tracking.size(), 17u);
    EXPECT_EQ(TickedBoxes(program), tracking);

    // Boxes in component order are siblings in that order: the keyboard's order.
    for (const CatalogueTab* tab : CatalogueTabs()) {
        HWND previous = nullptr;
        for (const Tweak& tweak : tab->tweaks) {
            HWND box = program.CheckBox(tweak.Control);
            if (previous) {
                EXPECT_EQ(GetWindow(previous, GW_HWNDNEXT), box) << ToUtf8(tweak.Control);
            }
            previous = box;
        }
    }

    // The menu bar (Wine keeps menus per process: its items cannot be read from here).
    EXPECT_NE(GetMenu(form), nullptr);

    EXPECT_FALSE(FileExists(program.SettingsPath())) << "nothing is written before a run";
    EXPECT_TRUE(Idle(program));
}

TEST(MainWindow, TabSelectsThePagesOwnBoxes) {
    Program program(L"pages");
    program.Start();
    program.SelectPage(4);
    EXPECT_TRUE(IsWindowVisible(program.CheckBox(L"CheckBox71")));
    EXPECT_FALSE(IsWindowVisible(program.CheckBox(L"CheckBox121")));
    program.SelectPage(0);
    EXPECT_TRUE(IsWindowVisible(program.CheckBox(L"CheckBox121")));
    EXPECT_FALSE(IsWindowVisible(program.CheckBox(L"CheckBox71")));
}

// The pages not shown are built after the window shows; choosing one builds what is left at once.
TEST(MainWindow, ATabChosenAtOnceFindsEveryBoxMade) {
    Program program(L"tab-at-once");
    program.Start(L"", false);
    program.SelectPage(5);
    EXPECT_EQ(CheckBoxes(program.Window()), TweaksInComponentOrder().size());
    const Tweak& last = CatalogueTabs().back()->tweaks.back();
    EXPECT_TRUE(IsWindowVisible(program.CheckBox(last.Control)));
    EXPECT_EQ(program.Checked(program.CheckBox(last.Control)), last.DefaultChecked);
}

// The control that has the keyboard focus in the program's window.
HWND FocusOf(Program& program) {
    GUITHREADINFO info{sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(program.Window(), nullptr), &info);
    return info.hwndFocus;
}

// A key press as the keyboard would deliver it to the focused control. Keys that move the focus
// are waited for until the focus has moved (posted messages are handled after any sent ones).
void Press(Program& program, WPARAM key, bool movesFocus = true) {
    HWND focus = FocusOf(program);
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (movesFocus && FocusOf(program) == focus && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
}

TEST(MainWindow, KeyboardMovesThroughTheControlsAndEnterPressesApply) {
    Program program(L"keyboard");
    program.Start();
    HWND apply = program.Button(L"应用所选内容");
    EXPECT_EQ(FocusOf(program), apply);
    Press(program, VK_TAB);
    EXPECT_EQ(FocusOf(program), FindWindowExW(program.Window(), nullptr, L"SysTabControl32", nullptr));

    // Through the Tracking tab's boxes in focus order; the scroll box follows the focus.
    const auto& boxes = TrackingTab().tweaks;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Press(program, i == 0 ? VK_TAB : VK_DOWN);
        HWND box = program.CheckBox(boxes[i].Control);
        ASSERT_EQ(FocusOf(program), box) << ToUtf8(boxes[i].Control);
        RECT inner{};
        GetClientRect(GetParent(box), &inner);
        // The focus is set before the scroll box hears of it and scrolls.
        auto inView = [&] {
            const RECT r = RectIn(box, GetParent(box));
            return r.top >= 0 && r.bottom <= inner.bottom;
        };
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!inView() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(inView()) << ToUtf8(boxes[i].Control);
    }
    Press(program, VK_TAB);
    EXPECT_EQ(FocusOf(program), program.Button(L"撤消所选内容"));

    // Round to the header panel: Button1 first, then Button5, then on to Apply.
    Press(program, VK_TAB);
    EXPECT_EQ(FocusOf(program), program.Button(L"我的IP地址"));
    Press(program, VK_TAB);
    EXPECT_EQ(FocusOf(program), program.Button(L"立即获取VPN"));
    Press(program, VK_TAB);
    EXPECT_EQ(FocusOf(program), apply);

    // Space ticks the focused box; Enter presses Apply wherever the focus is.
    UntickAll(program);  // clicked: the focus is on the last box clicked
    ASSERT_EQ(FocusOf(program), program.CheckBox(boxes.back().Control));
    Press(program, VK_SPACE, false);
    Press(program, VK_SPACE, false);
    Press(program, VK_RETURN, false);
    ExpectBox(program, L"No options selected.", IDOK);

    // The wheel scrolls the page's boxes.
    HWND first = program.CheckBox(boxes[0].Control);
    SendMessageW(GetParent(first), WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * WHEEL_DELTA), 0);  // up: back to the top
    const LONG top = RectIn(first, GetParent(first)).top;
    EXPECT_EQ(top, boxes[0].Layout.y);
    SendMessageW(GetParent(first), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_LT(RectIn(first, GetParent(first)).top, top);
}

// ---- Runs ----

TEST(Run, ApplyTheDefaultsThenUndoThem) {
    Program program(L"apply-undo");
    program.Start();
    RunFromButton(program, L"应用所选内容", kSuccess);
    EXPECT_TRUE(Idle(program));
    ExpectRegistry(TrackingRegistry(false));
    EXPECT_NE(ReadFileText(HostsPath()).find(kBeginMarker), std::wstring::npos);

    // Settings.ini: one section, all 144 keys in component order, the Tracking boxes ticked.
    std::wstring expected = L"[Settings]\r\n";
    for (const Tweak* tweak : TweaksInComponentOrder())
        expected += tweak->Control + (tweak->Tab == TabPage::Tracking ? L"=1\r\n" : L"=0\r\n");
    EXPECT_EQ(ToUtf8(ReadFileText(program.SettingsPath())), ToUtf8(expected));

    RunFromButton(program, L"撤消所选内容", kSuccess);
    EXPECT_TRUE(Idle(program));
    ExpectRegistry(TrackingRegistry(true));
    EXPECT_EQ(ReadFileText(HostsPath()).find(kBeginMarker), std::wstring::npos);

    PostMessageW(program.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(20s), std::optional<DWORD>(0));
}

TEST(Run, NothingTickedOnlyWarns) {
    Program program(L"nothing-ticked");
    program.Start();
    UntickAll(program);
    for (const wchar_t* button : {L"撤消所选内容", L"应用所选内容"}) {
        program.Click(program.Button(button));
        ExpectBox(program, L"No options selected.", IDOK);
        EXPECT_TRUE(Idle(program));
    }
    EXPECT_FALSE(FileExists(program.SettingsPath()));
}

// Takes the block out of the hosts file, so that the next AddHostsBlock has to write it.
void RemoveBlockByHand() {
    HANDLE file = CreateFileW(HostsPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string bytes(1 << 20, '\0');
    DWORD n = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    bytes.resize(n);
    const size_t at = bytes.find(ToUtf8(kBeginMarker));
    if (at != std::string::npos) {
        SetFilePointer(file, static_cast<LONG>(at), nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    CloseHandle(file);
}

TEST(Run, AFailedStepIsReportedInsteadOfSuccess) {
    RemoveBlockByHand();
    Program program(L"hosts-locked");
    program.Start();
    UntickAll(program);
    program.Click(program.CheckBox(L"CheckBox12"));  // the hosts-file block
    // Another process holds the hosts file open without sharing it for writing.
    HANDLE held = CreateFileW(HostsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::this_thread::sleep_for(100ms);
    RunFromButton(program, L"应用所选内容",
        L"Some changes could not be applied (1 of 1 ticked tweaks):\r\n" + FindTweak(L"CheckBox12")->Caption +
            L"\r\n\r\nDo you want to reboot the PC now?");
    CloseHandle(held);
    EXPECT_TRUE(Idle(program));
    EXPECT_EQ(ReadFileText(HostsPath()).find(kBeginMarker), std::wstring::npos);
}

TEST(Run, AnErrorStopsTheRunAndTheWindowIsIdleAgain) {
    Program program(L"unwritable");
    // A folder in the place of Settings.ini: the selection cannot be saved.
    ASSERT_TRUE(CreateDirectoryW(program.SettingsPath().c_str(), nullptr));
    program.Start();
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Unable to write to " + program.SettingsPath(), IDOK);
    EXPECT_TRUE(Idle(program));
    // No restore point question and no reboot question followed.
    EXPECT_EQ(program.WaitForMessageBox(1s), nullptr);
    // And the window works on: the next press gives the same error, not silence.
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Unable to write to " + program.SettingsPath(), IDOK);
}

// Wine refuses every restore point, so a run that asks for one meets the question whether to go on
// without it. CheckBox3 sets this value to 1 and its undo deletes it; it starts at 7.
TEST(Run, NoRestorePointAsksAndNoChangesNothing) {
    const wchar_t* const key = L"SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Error Reporting";
    const wchar_t* const name = L"DontSendAdditionalData";
    const DWORD seven = 7;
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, name, REG_DWORD, &seven, sizeof seven), ERROR_SUCCESS);
    auto valueNow = [&]() -> std::optional<DWORD> {
        DWORD data = 0, size = sizeof data;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return data;
    };
    const std::wstring question = L"The restore point could not be created. Continue without it?";

    Program program(L"restore-point-refused");
    program.Start();
    UntickAll(program);
    program.SelectPage(1);
    program.Click(program.CheckBox(L"CheckBox3"));
    // Undo: the run that stops must also leave the window in apply mode.
    program.Click(program.Button(L"撤消所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDYES);
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ToUtf8(Program::MessageText(box)), ToUtf8(question));
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
    Program::Answer(box, IDNO);
    ASSERT_TRUE(program.WaitUntilGone(box));
    EXPECT_EQ(program.WaitForMessageBox(1s), nullptr) << "no box after No";
    EXPECT_TRUE(Idle(program));
    EXPECT_EQ(valueNow(), std::optional<DWORD>(7));
    EXPECT_NE(ReadFileText(program.SettingsPath()).find(L"CheckBox3=1\r\n"), std::wstring::npos);
    // The key made for the request's restore frequency is gone again.
    HKEY restoreKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore", 0,
                            KEY_READ, &restoreKey),
              ERROR_FILE_NOT_FOUND);

    // Yes goes on without a point, and in apply mode.
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDYES);
    ExpectBox(program, question, IDYES);
    ExpectBox(program, kSuccess, IDNO);
    EXPECT_TRUE(Idle(program));
    EXPECT_EQ(valueNow(), std::optional<DWORD>(1));
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key, name);
}

// ---- The saved selection ----

TEST(SavedSelection, ValuesAreReadAsNumbers) {
    struct Case {
        const char* line;
        const wchar_t* control;
        bool ticked;
    };
    const Case cases[] = {
        {"CheckBox121=0", L"CheckBox121", false},     // a default unticked
        {"checkbox122=0", L"CheckBox122", false},     // key in other letter case
        {"CheckBox123=", L"CheckBox123", false},      // empty value
        {"CheckBox125=yes", L"CheckBox125", false},   // no number
        {"CheckBox126=true", L"CheckBox126", false},
        {"CheckBox1=2", L"CheckBox1", true},
        {"CheckBox2=-1", L"CheckBox2", true},
        {"CheckBox4=$10", L"CheckBox4", true},
        {"CheckBox5=0x0", L"CheckBox5", false},
        {"CheckBox6=0X1f", L"CheckBox6", true},
        {"  CheckBox7 =  1  ", L"CheckBox7", true},  // blanks around key and value
        {"CheckBox8=99999999999", L"CheckBox8", false},  // beyond 32 bits: no number
        {"Unknown=1", nullptr, false},
    };
    std::string file = "[Settings]\r\n";
    for (const Case& c : cases) file += std::string(c.line) + "\r\n";
    Program program(L"saved-selection", file);
    // Started with its working folder elsewhere: the file beside the program still counts.
    program.Start(L"C:\\windows");
    for (const Case& c : cases)
        if (c.control) {
            EXPECT_EQ(program.Checked(program.CheckBox(c.control)), c.ticked) << c.line;
        }
    // A key that is missing keeps its box's default.
    EXPECT_TRUE(program.Checked(program.CheckBox(L"CheckBox124")));
    EXPECT_FALSE(program.Checked(program.CheckBox(L"CheckBox9")));
}

// ---- Responsiveness and closing during a run ----

// A process whose image is ...\SearchUI.exe gives CheckBox114 its 500 ms pause.
class SearchUi {
public:
    SearchUi() {
        const std::wstring folder = L"C:\\vorlisk-gui\\searchui\\";
        CreateDirectoryW(L"C:\\vorlisk-gui", nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring image = folder + L"SearchUI.exe";
        CopyFileW((Folder(self) + L"gui_sleeper.exe").c_str(), image.c_str(), FALSE);
        std::wstring command = L"\"" + image + L"\"";
        STARTUPINFOW startup{sizeof startup};
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                  &startup, &info_) != FALSE;
    }
    ~SearchUi() {
        if (!started_) return;
        TerminateProcess(info_.hProcess, 0);  // the one this test started
        WaitForSingleObject(info_.hProcess, 5000);
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
    SearchUi(const SearchUi&) = delete;
    SearchUi& operator=(const SearchUi&) = delete;
    bool Started() const { return started_; }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

// Whether the window answers at all: a window that waits without pumping does not, however long we
// wait. How fast it answers is a figure (printed here and by the bench), not a pass or fail on a
// machine that may be loaded.
bool Answers(HWND window, std::chrono::milliseconds& took) {
    DWORD_PTR result = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result) != 0;
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return answered;
}

TEST(Run, TheWindowKeepsAnsweringWhileARunWaits) {
    SearchUi searchUi;
    ASSERT_TRUE(searchUi.Started());
    Program program(L"responsive");
    program.Start();
    UntickAll(program);
    program.SelectPage(1);
    program.Click(program.CheckBox(L"CheckBox114"));
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);

    int duringRun = 0;
    std::chrono::milliseconds slowest{0};
    HWND finalBox = nullptr;
    while (!(finalBox = program.WaitForMessageBox(0ms))) {
        std::chrono::milliseconds took{0};
        ASSERT_TRUE(Answers(program.Window(), took)) << "no answer within 5 s: the run blocks the window";
        slowest = std::max(slowest, took);
        if (!IsWindowEnabled(program.Button(L"应用所选内容"))) ++duringRun;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GT(duringRun, 0) << "the run ended before it could be watched";
    std::printf("slowest answer during the run: %lld ms (goal 200 ms)\n", static_cast<long long>(slowest.count()));
    EXPECT_EQ(ToUtf8(Program::MessageText(finalBox)), ToUtf8(kSuccess));
    Program::Answer(finalBox, IDNO);
}

// Holds a run inside a hidden command for as long as the test needs: netsh.exe, which CheckBox42
// starts through cmd.exe, is replaced in the prefix by the gate (gui_gate.exe) and put back after.
// Wine prefers its own netsh to a file in the System folder: the prefix is told to load the file
// while the test runs (with no gate held the copy ends at once, like Wine's own).
class HeldCommand {
public:
    HeldCommand()
        : reached_(CreateEventW(nullptr, TRUE, FALSE, L"Local\\vorlisk-gui-gate-reached")),
          open_(CreateEventW(nullptr, TRUE, FALSE, L"Local\\vorlisk-gui-gate-open")) {
        wchar_t system[MAX_PATH] = {}, self[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const wchar_t native[] = L"native";
        overridden_ = RegSetKeyValueW(HKEY_CURRENT_USER, kOverrides, L"netsh.exe", REG_SZ, native, sizeof native) ==
                      ERROR_SUCCESS;
        netsh_ = std::wstring(system) + L"\\netsh.exe";
        saved_ = MoveFileExW(netsh_.c_str(), (netsh_ + L".saved").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        ready_ = reached_ && open_ && overridden_ && saved_ &&
                 CopyFileW((Folder(self) + L"gui_gate.exe").c_str(), netsh_.c_str(), FALSE) != FALSE;
    }
    ~HeldCommand() {
        Open();
        if (overridden_) RegDeleteKeyValueW(HKEY_CURRENT_USER, kOverrides, L"netsh.exe");
        // The gate may take a moment to end and let go of its image.
        for (int attempt = 0; saved_ && attempt < 100; ++attempt) {
            if (MoveFileExW((netsh_ + L".saved").c_str(), netsh_.c_str(), MOVEFILE_REPLACE_EXISTING)) break;
            std::this_thread::sleep_for(50ms);
        }
    }
    HeldCommand(const HeldCommand&) = delete;
    HeldCommand& operator=(const HeldCommand&) = delete;

    bool Ready() const { return ready_; }
    // True once a run has started the command and waits for it.
    bool Reached(std::chrono::milliseconds timeout) const {
        return WaitForSingleObject(reached_.Get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    }
    void Open() const { SetEvent(open_.Get()); }

private:
    static constexpr const wchar_t* kOverrides = L"Software\\Wine\\DllOverrides";
    Handle reached_, open_;
    std::wstring netsh_;
    bool overridden_ = false, saved_ = false, ready_ = false;
};

// Starts xdotool, a Unix program: Wine starts it but gives no handle to wait on, so callers wait
// for its effect.
void Xdotool(const std::wstring& arguments) {
    std::wstring command = L"/usr/bin/xdotool " + arguments;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        << "cannot start xdotool";
    const Handle process(info.hProcess), thread(info.hThread);  // none for a Unix program, but closed if given
}

// Waits until `done` holds (the key's effect), or gives up after five seconds.
template <typename Condition>
bool Eventually(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    return done();
}

// Real key presses go through the X server to the window under the pointer: put it over the
// window's bare background (between the share button and the banner) first.
void PointAt(Program& program) {
    POINT over{450, 530};
    ClientToScreen(program.Window(), &over);
    Xdotool(L"mousemove " + std::to_wstring(over.x) + L" " + std::to_wstring(over.y));
    ASSERT_TRUE(Eventually([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == over.x && now.y == over.y;
    })) << "the pointer did not come";
}

// Keys as a keyboard gives them, one after the other, in xdotool's names ("Tab", "shift+Tab",
// "Return Tab").
void TypeKeys(const std::string& keys) { Xdotool(L"key --clearmodifiers " + std::wstring(keys.begin(), keys.end())); }

TEST(Run, TheKeyboardWorksWhileARunWaits) {
    HeldCommand held;
    ASSERT_TRUE(held.Ready());
    Program program(L"keyboard-during-run");
    program.Start();
    UntickAll(program);
    program.SelectPage(3);
    program.Click(program.CheckBox(L"CheckBox42"));  // its one step: netsh, held
    HWND apply = program.Button(L"应用所选内容");
    program.Click(apply);  // the pressed Apply button then loses the focus as it is disabled
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    ASSERT_TRUE(held.Reached(60s)) << "the run never started its command";

    // Tab, Shift+Tab and the arrows move the focus through the window; the run's own buttons are
    // disabled and left out.
    HWND button1 = program.Button(L"我的IP地址"), button5 = program.Button(L"立即获取VPN");
    HWND tabs = FindWindowExW(program.Window(), nullptr, L"SysTabControl32", nullptr);
    HWND firstBox = program.CheckBox(AdvancedTab().tweaks.front().Control);
    HWND secondBox = program.CheckBox(AdvancedTab().tweaks[1].Control);
    struct Step {
        const char* keys;
        HWND focus;
    };
    const Step steps[] = {
        {"Tab", button1}, {"Tab", button5}, {"shift+Tab", button1}, {"Right", button5}, {"Tab", tabs},
        {"Tab", firstBox}, {"Down", secondBox}, {"Up", firstBox},
    };
    PointAt(program);
    for (const Step& step : steps) {
        TypeKeys(step.keys);
        EXPECT_TRUE(Eventually([&] { return FocusOf(program) == step.focus; })) << "after " << step.keys;
    }

    // Space ticks and unticks the focused box.
    ASSERT_EQ(FocusOf(program), firstBox);
    const bool before = program.Checked(firstBox);
    TypeKeys("space");
    EXPECT_TRUE(Eventually([&] { return program.Checked(firstBox) != before; })) << "Space did not tick the box";
    TypeKeys("space");
    EXPECT_TRUE(Eventually([&] { return program.Checked(firstBox) == before; })) << "Space did not untick the box";

    // Enter would press Apply, which the run has disabled: no second run starts inside this one.
    // Keys are handled in order, so once the Tab after it has moved the focus, Enter was handled.
    TypeKeys("Return Tab");
    EXPECT_TRUE(Eventually([&] { return FocusOf(program) == secondBox; })) << "after Return, Tab";
    EXPECT_EQ(program.WaitForMessageBox(0ms), nullptr) << "Enter started a run";

    // All of it happened while the run was waiting for its command.
    EXPECT_FALSE(IsWindowEnabled(apply));
    held.Open();
    ExpectBox(program, kSuccess, IDNO);
    EXPECT_TRUE(Idle(program));
}

// What the window answers when Windows asks whether the session may end (restart, power-off,
// signing out); nothing when it does not answer.
std::optional<LRESULT> QueryEndSession(const Program& program) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(program.Window(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result))
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

TEST(Run, TheSessionWaitsForARunToEnd) {
    HeldCommand held;
    ASSERT_TRUE(held.Ready());
    Program program(L"session-end-during-run");
    program.Start();
    EXPECT_EQ(QueryEndSession(program), std::optional<LRESULT>(TRUE)) << "before the run";
    UntickAll(program);
    program.SelectPage(3);
    program.Click(program.CheckBox(L"CheckBox42"));  // its one step: netsh, held
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    ASSERT_TRUE(held.Reached(60s)) << "the run never started its command";
    EXPECT_EQ(QueryEndSession(program), std::optional<LRESULT>(FALSE)) << "while the run changes the machine";
    held.Open();
    // The run is over once its final question shows, which may stay open as long as the user likes.
    HWND finalBox = program.WaitForMessageBox();
    ASSERT_NE(finalBox, nullptr);
    EXPECT_EQ(QueryEndSession(program), std::optional<LRESULT>(TRUE)) << "at the final question";
    Program::Answer(finalBox, IDNO);
    ASSERT_TRUE(program.WaitUntilGone(finalBox));
    EXPECT_TRUE(Idle(program));
}

TEST(Run, ClosingDuringARunHidesTheWindowAndEndsAfterIt) {
    SearchUi searchUi;
    ASSERT_TRUE(searchUi.Started());
    Program program(L"close-during-run");
    program.Start();
    program.SelectPage(1);
    program.Click(program.CheckBox(L"CheckBox114"));
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    PostMessageW(program.Window(), WM_CLOSE, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (IsWindowVisible(program.Window()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(IsWindowVisible(program.Window()));
    EXPECT_TRUE(program.Running());
    // The run goes on to its question; the program ends once it is answered.
    ExpectBox(program, kSuccess, IDNO);
    EXPECT_EQ(program.WaitForExit(20s), std::optional<DWORD>(0));
    EXPECT_NE(ReadFileText(HostsPath()).find(kBeginMarker), std::wstring::npos);
}

// ---- The restore point's request ----

const wchar_t* const kSystemRestoreKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore";
const wchar_t* const kFrequency = L"SystemRestorePointCreationFrequency";
const wchar_t* const kBox3Key = L"SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Error Reporting";
const wchar_t* const kBox3Value = L"DontSendAdditionalData";

// A REG_DWORD of HKLM, or nothing (absent, or of another type).
std::optional<DWORD> DwordNow(const wchar_t* key, const wchar_t* name) {
    DWORD data = 0, size = sizeof data;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

bool KeyNow(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

void SetDwordNow(const wchar_t* key, const wchar_t* name, DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
}

// The record of the frequency's prior state, beside the journals.
std::wstring FrequencyRecordPath() {
    wchar_t programData[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH);
    return std::wstring(programData) + L"\\Vorlisk\\Journal\\restore-point.pending";
}

// Holds the window's restore point request for as long as the test needs: the System folder's
// SrClient.dll is replaced by the stand-in of the Wine tests (fake_srclient.dll), which the prefix is
// told to load instead of Wine's own; the program inherits VORLISK_FAKE_SR_GATE, and the stand-in
// holds each request at that gate until the test opens it. Put back after.
class HeldRestorePoint {
public:
    HeldRestorePoint() {
        wchar_t system[MAX_PATH] = {}, self[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const wchar_t native[] = L"native";
        overridden_ = RegSetKeyValueW(HKEY_CURRENT_USER, kOverrides, L"srclient", REG_SZ, native, sizeof native) ==
                      ERROR_SUCCESS;
        library_ = std::wstring(system) + L"\\srclient.dll";
        saved_ = MoveFileExW(library_.c_str(), (library_ + L".saved").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        CreateDirectoryW(L"C:\\vorlisk-gui", nullptr);
        CreateDirectoryW(kGate, nullptr);
        Close();
        ready_ = overridden_ && SetEnvironmentVariableW(L"VORLISK_FAKE_SR_GATE", kGate) &&
                 CopyFileW((Folder(self) + L"..\\wine\\fake_srclient.dll").c_str(), library_.c_str(), FALSE) != FALSE;
    }
    ~HeldRestorePoint() {
        Open();
        SetEnvironmentVariableW(L"VORLISK_FAKE_SR_GATE", nullptr);
        if (overridden_) RegDeleteKeyValueW(HKEY_CURRENT_USER, kOverrides, L"srclient");
        // A program that has the stand-in loaded may take a moment to end and let go of it.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (saved_ ? MoveFileExW((library_ + L".saved").c_str(), library_.c_str(), MOVEFILE_REPLACE_EXISTING)
                       : DeleteFileW(library_.c_str()))
                break;
            std::this_thread::sleep_for(50ms);
        }
        Close();
    }
    HeldRestorePoint(const HeldRestorePoint&) = delete;
    HeldRestorePoint& operator=(const HeldRestorePoint&) = delete;

    bool Ready() const { return ready_; }
    // True once a program's request waits at the gate.
    bool Reached(std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!FileExists(std::wstring(kGate) + L"\\reached")) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    void Open() const {
        const HANDLE file = CreateFileW((std::wstring(kGate) + L"\\open").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

private:
    static constexpr const wchar_t* kOverrides = L"Software\\Wine\\DllOverrides";
    static constexpr const wchar_t* kGate = L"C:\\vorlisk-gui\\restore-point-gate";
    static void Close() {
        DeleteFileW((std::wstring(kGate) + L"\\reached").c_str());
        DeleteFileW((std::wstring(kGate) + L"\\open").c_str());
    }
    std::wstring library_;
    bool overridden_ = false, saved_ = false, ready_ = false;
};

// The bits of a control as the screen shows it.
std::vector<COLORREF> ScreenPixels(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) pixels.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Starts a run of CheckBox3 (its value starts at 7, the run sets 1) with a restore point, and waits
// until the request is held.
void StartHeldRun(Program& program, HeldRestorePoint& held) {
    SetDwordNow(kBox3Key, kBox3Value, 7);
    program.Start();
    UntickAll(program);
    program.SelectPage(1);
    program.Click(program.CheckBox(L"CheckBox3"));
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDYES);
    ASSERT_TRUE(held.Reached(60s)) << "the request never reached the stand-in";
    EXPECT_EQ(DwordNow(kSystemRestoreKey, kFrequency), std::optional<DWORD>(0));
    EXPECT_TRUE(FileExists(FrequencyRecordPath())) << "the frequency is 0 without its record";
}

// The request is made on a worker thread: the window answers, its marquee moves, its buttons stay
// disabled; a close meanwhile hides it and waits for the request and the run.
TEST(RestorePoint, TheWindowAnswersWhileThePointIsMadeAndAClosingWaitsForIt) {
    HeldRestorePoint held;
    ASSERT_TRUE(held.Ready());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSystemRestoreKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSystemRestoreKey);
    Program program(L"restore-point-held");
    StartHeldRun(program, held);
    if (HasFatalFailure()) return;

    std::chrono::milliseconds took{0};
    EXPECT_TRUE(Answers(program.Window(), took)) << "no answer within 5 s: the request blocks the window";
    EXPECT_FALSE(IsWindowEnabled(program.Button(L"应用所选内容")));
    EXPECT_FALSE(IsWindowEnabled(program.Button(L"撤消所选内容")));
    HWND bar = FindWindowExW(program.Window(), nullptr, PROGRESS_CLASSW, nullptr);
    EXPECT_NE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
    const std::vector<COLORREF> first = ScreenPixels(bar);
    EXPECT_TRUE(Eventually([&] { return ScreenPixels(bar) != first; })) << "the marquee stands still";

    PostMessageW(program.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(program.Window()); }));
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(DwordNow(kSystemRestoreKey, kFrequency), std::optional<DWORD>(0)) << "the request is still held";
    held.Open();
    // The run goes on to its question; the program ends once it is answered.
    ExpectBox(program, kSuccess, IDNO);
    EXPECT_EQ(program.WaitForExit(20s), std::optional<DWORD>(0));
    EXPECT_FALSE(KeyNow(kSystemRestoreKey)) << "the key made for the request stays";
    EXPECT_FALSE(FileExists(FrequencyRecordPath()));
    EXPECT_EQ(DwordNow(kBox3Key, kBox3Value), std::optional<DWORD>(1));
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kBox3Key, kBox3Value);
}

// Ended during the request, as Task Manager ends it: the frequency stays 0 until the program's next
// start, which puts it back and deletes the record; no change of the run was made.
TEST(RestorePoint, AWindowEndedDuringThePointLeavesNothingChangedAfterTheNextStart) {
    HeldRestorePoint held;
    ASSERT_TRUE(held.Ready());
    SetDwordNow(kSystemRestoreKey, kFrequency, 90);
    {
        Program program(L"restore-point-ended");
        StartHeldRun(program, held);
        if (HasFatalFailure()) return;
        program.Kill();
        EXPECT_FALSE(program.Running());
    }
    held.Open();
    EXPECT_EQ(DwordNow(kSystemRestoreKey, kFrequency), std::optional<DWORD>(0));

    Program next(L"restore-point-next");
    next.Start();
    EXPECT_TRUE(Eventually([] { return DwordNow(kSystemRestoreKey, kFrequency) == std::optional<DWORD>(90); }));
    EXPECT_TRUE(Eventually([] { return !FileExists(FrequencyRecordPath()); }));
    EXPECT_EQ(DwordNow(kBox3Key, kBox3Value), std::optional<DWORD>(7));
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kBox3Key, kBox3Value);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSystemRestoreKey, kFrequency);
}

// ---- Language ----

void SwitchLanguage(Program& program) {
    PostMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Command::Language1), 0), 0);
}

TEST(Language, TheMenuSwitchesEveryTextAtOnceAndKeepsTheTicks) {
    Program program(L"language");
    program.Start();
    HWND form = program.Window();
    // Found by their Chinese texts before the switch: the windows stay, only their texts change.
    std::map<std::wstring, HWND> boxes;
    for (const Tweak* tweak : TweaksInComponentOrder()) boxes[tweak->Control] = program.CheckBox(tweak->Control);
    const std::pair<std::string, HWND> buttons[] = {
        {"Button2", program.Button(L"应用所选内容")}, {"Button4", program.Button(L"撤消所选内容")},
        {"Button5", program.Button(L"立即获取VPN")}, {"Button1", program.Button(L"我的IP地址")}};
    HWND warning = program.Find(L"Static", LabelText(*BuiltInAppsTab().label, kThisBuild));
    HWND tabs = FindWindowExW(form, nullptr, WC_TABCONTROLW, nullptr);
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(tabs, nullptr);
    // Ticks other than the defaults: one more, one fewer.
    for (const wchar_t* control : {L"CheckBox114", L"CheckBox121"}) {
        const bool before = program.Checked(boxes[control]);
        program.Click(boxes[control]);
        ASSERT_TRUE(Eventually([&] { return program.Checked(boxes[control]) != before; }));
    }
    const std::set<std::wstring> ticked = TickedBoxes(program);
    const Tweak* lastBox = TweaksInComponentOrder().back();

    const TextTable& english = BuiltInTexts("en");
    SwitchLanguage(program);
    ASSERT_TRUE(Eventually([&] { return Text(boxes[lastBox->Control]) == english.Get(ToUtf8(lastBox->Control)); }));
    for (const auto& [name, hwnd] : buttons) EXPECT_EQ(ToUtf8(Text(hwnd)), ToUtf8(english.Get(name))) << name;
    EXPECT_EQ(ToUtf8(Text(warning)), ToUtf8(english.Get("Label1")));
    EXPECT_GE(RectIn(warning, GetParent(warning)).right - RectIn(warning, GetParent(warning)).left,
              TextWidth(english.Get("Label1")));
    for (const auto& [control, box] : boxes) {
        const std::wstring caption = english.Get(ToUtf8(control));
        EXPECT_EQ(ToUtf8(Text(box)), ToUtf8(caption)) << ToUtf8(control);
        // Each English caption fits its box beside the check mark.
        const RECT r = RectIn(box, GetParent(box));
        EXPECT_LE(kCheckMarkWidth + TextWidth(caption), r.right - r.left) << ToUtf8(control) << " " << ToUtf8(caption);
    }
    // The six English tabs stay on one row: no page moves.
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    EXPECT_EQ(TickedBoxes(program), ticked);

    SwitchLanguage(program);
    ASSERT_TRUE(Eventually([&] { return Text(boxes[lastBox->Control]) == BoxCaption(*lastBox, kThisBuild); }));
    const TextTable& chinese = BuiltInTexts("zh");
    for (const auto& [name, hwnd] : buttons) EXPECT_EQ(ToUtf8(Text(hwnd)), ToUtf8(chinese.Get(name))) << name;
    for (const Tweak* tweak : TweaksInComponentOrder())
        EXPECT_EQ(ToUtf8(Text(boxes[tweak->Control])), ToUtf8(BoxCaption(*tweak, kThisBuild))) << ToUtf8(tweak->Control);
    EXPECT_EQ(ToUtf8(Text(warning)), ToUtf8(LabelText(*BuiltInAppsTab().label, kThisBuild)));
    EXPECT_EQ(RectIn(warning, GetParent(warning)).right - RectIn(warning, GetParent(warning)).left,
              LabelWidth(*BuiltInAppsTab().label, kThisBuild));
    EXPECT_EQ(TickedBoxes(program), ticked);
}

// The choice is written when the user switches, and read at the next start.
TEST(Language, TheChoiceIsKeptInSettingsIni) {
    std::string written;
    {
        Program program(L"language-write", std::string("[Settings]\r\nCheckBox1=1\r\n"));
        program.Start();
        HWND apply = program.Button(L"应用所选内容");
        SwitchLanguage(program);
        ASSERT_TRUE(Eventually([&] { return ReadFileText(program.SettingsPath()).find(L"Language=en") != std::wstring::npos; }));
        EXPECT_EQ(ToUtf8(Text(apply)), "Apply selected");
        PostMessageW(program.Window(), WM_CLOSE, 0, 0);
        ASSERT_EQ(program.WaitForExit(20s), std::optional<DWORD>(0));
        const std::wstring bytes = ReadFileText(program.SettingsPath());
        written.assign(bytes.begin(), bytes.end());
    }
    EXPECT_NE(written.find("[Options]"), std::string::npos) << written;
    EXPECT_NE(written.find("CheckBox1=1"), std::string::npos) << "the selection stays: " << written;

    struct Case {
        const char* what;
        std::string settings;
        bool english;
    };
    const Case cases[] = {
        {"as written", written, true},
        {"in capitals", "[Options]\r\nLanguage=EN\r\n", true},
        {"behind a UTF-8 mark", "\xEF\xBB\xBF[Options]\r\nLanguage=en\r\n", true},
        {"rubbish", "[Options]\r\nLanguage=rubbish\r\n", false},
        {"in the wrong section", "[Settings]\r\nLanguage=en\r\n", false},
    };
    for (const Case& c : cases) {
        Program program(L"language-read", c.settings);
        program.Start();
        EXPECT_NE(program.Button(c.english ? L"Apply selected" : L"应用所选内容"), nullptr) << c.what;
    }
}


// ---- State marks ----

// What a box's mark shows, as the window answers for tests.
struct Mark {
    bool read = false;  // the box's state has been read
    TweakState state = TweakState::NotApplicable;
    bool word = false;  // the word shows beside the glyph
};

Mark MarkOf(HWND box) {
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.BoxMark");
    const LRESULT answer = SendMessageW(box, message, 0, 0);
    if ((answer & 0xF) == 0) return {};
    return {true, static_cast<TweakState>((answer & 0xF) - 1), (answer & 0x10) != 0};
}

bool EveryBoxRead(Program& program) {
    for (const Tweak* tweak : TweaksInComponentOrder())
        if (!MarkOf(program.CheckBox(tweak->Control)).read) return false;
    return true;
}

// Waits until `done` holds, or gives up after a minute: a reading of every tweak under a loaded
// Wine may take a while.
template <typename Condition>
bool Within60s(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return done();
}

// Only registry values, in both lists: its state follows a run and a hand-made change alone.
bool RegistryOnly(const ActionList& list) {
    return std::all_of(list.begin(), list.end(), [](const TweakAction& a) {
        return a.kind == ActionKind::SetDword || a.kind == ActionKind::SetString || a.kind == ActionKind::DeleteValue;
    });
}

std::map<std::wstring, std::wstring> Captions(Program& program) {
    std::map<std::wstring, std::wstring> captions;
    for (const Tweak* tweak : TweaksInComponentOrder())
        captions[tweak->Control] = Text(program.CheckBox(tweak->Control));
    return captions;
}

TEST(StateMarks, FirstStartThenAnApplyRunThenAHandMadeChangeAndF5) {
    Program program(L"state-marks");
    program.Start();
    const std::map<std::wstring, std::wstring> captions = Captions(program);
    ASSERT_TRUE(Within60s([&] { return EveryBoxRead(program); })) << "the states were never read";

    // Before any run of this test: nothing of the few picked here holds, and some box shows its word.
    std::map<TweakState, int> counts;
    bool anyWord = false;
    std::vector<const Tweak*> picked;
    for (const Tweak* tweak : TweaksInComponentOrder()) {
        const Mark mark = MarkOf(program.CheckBox(tweak->Control));
        ++counts[mark.state];
        anyWord = anyWord || mark.word;
        if (mark.state == TweakState::NotApplied && tweak->Tab == TabPage::Privacy && picked.size() < 3 &&
            RegistryOnly(tweak->ApplyList) && RegistryOnly(tweak->UndoList) && tweak->TailList.empty() &&
            !tweak->ApplyList.empty())
            picked.push_back(tweak);
    }
    EXPECT_GT(counts[TweakState::NotApplied] + counts[TweakState::NotApplicable], counts[TweakState::Applied]);
    EXPECT_TRUE(anyWord) << "no box had room for its word";
    ASSERT_EQ(picked.size(), 3u);

    // An apply run of those boxes marks them applied at its end.
    UntickAll(program);
    program.SelectPage(static_cast<int>(TabPage::Privacy));
    for (const Tweak* tweak : picked) program.Click(program.CheckBox(tweak->Control));
    RunFromButton(program, L"应用所选内容", kSuccess);
    for (const Tweak* tweak : picked)
        EXPECT_TRUE(Within60s([&] { return MarkOf(program.CheckBox(tweak->Control)).state == TweakState::Applied; }))
            << ToUtf8(tweak->Control);

    // A value put back by hand: F5 reads it again and the mark follows.
    const Tweak& changed = *picked.front();
    const TweakAction* set = nullptr;
    for (const TweakAction& a : changed.ApplyList)
        if (!set && a.kind != ActionKind::DeleteValue) set = &a;
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(RegDeleteKeyValueW(set->root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                 set->path.c_str() + 1, set->name.c_str()),
              ERROR_SUCCESS);
    PointAt(program);
    TypeKeys("F5");
    EXPECT_TRUE(Within60s([&] { return MarkOf(program.CheckBox(changed.Control)).state != TweakState::Applied; }))
        << "F5 did not read the change";
    EXPECT_EQ(MarkOf(program.CheckBox(picked[1]->Control)).state, TweakState::Applied);

    // Marks are drawn, never written into the captions.
    EXPECT_EQ(Captions(program), captions);
    for (const Tweak* tweak : TweaksInComponentOrder())
        EXPECT_EQ(ToUtf8(captions.at(tweak->Control)), ToUtf8(BoxCaption(*tweak, kThisBuild)));

    // The prefix as it was for the tests after this one.
    UntickAll(program);
    for (const Tweak* tweak : picked) program.Click(program.CheckBox(tweak->Control));
    RunFromButton(program, L"撤消所选内容", kSuccess);
}

// A menu item's state, as the window answers for tests.
UINT MenuState(Program& program, Command item) {
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.MenuState");
    const auto state = static_cast<UINT>(SendMessageW(program.Window(), message, static_cast<WPARAM>(item), 0));
    EXPECT_NE(state, static_cast<UINT>(-1)) << "no such item: " << static_cast<int>(item);
    return state;
}

// Whether the File menu's RefreshState1 can be chosen.
bool RefreshEnabled(Program& program) { return (MenuState(program, Command::RefreshState1) & MF_GRAYED) == 0; }

TEST(StateMarks, RefreshStateIsGreyedDuringARunOnly) {
    HeldCommand held;
    ASSERT_TRUE(held.Ready());
    Program program(L"refresh-during-run");
    program.Start();
    EXPECT_TRUE(RefreshEnabled(program));
    UntickAll(program);
    program.SelectPage(3);
    program.Click(program.CheckBox(L"CheckBox42"));  // its one step: netsh, held
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    ASSERT_TRUE(held.Reached(60s)) << "the run never started its command";
    EXPECT_FALSE(RefreshEnabled(program));
    // The other items stay as they are, but for RestoreRun1, which a run greys too.
    for (int id = static_cast<int>(Command::RebootPC1); id <= static_cast<int>(Command::Language1); ++id) {
        if (id == static_cast<int>(Command::RefreshState1) || id == static_cast<int>(Command::RestoreRun1)) continue;
        EXPECT_EQ(MenuState(program, static_cast<Command>(id)) & MF_GRAYED, 0u) << id;
    }
    held.Open();
    ExpectBox(program, kSuccess, IDNO);
    EXPECT_TRUE(Eventually([&] { return RefreshEnabled(program); }));
}

}  // namespace
}  // namespace vorlisk::gui
