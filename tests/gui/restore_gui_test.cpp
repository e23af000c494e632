// The restore of a run from the window: File > RestoreRun1 lists the runs, and the chosen one is put
// back after its confirmation; the marks follow. The real vorlisk.exe, driven from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "app/form1_layout.h"
#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/state.h"
#include "engine/text.h"
#include "tests/gui/gui_driver.h"

namespace vorlisk::gui {
namespace {

using namespace std::chrono_literals;

const std::wstring kSuccess = L"Changes have been applied successfully.\r\nDo you want to reboot the PC now?";

template <typename Condition>
bool Within60s(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return done();
}

// A registry value as it stands: absent, or its type and bytes.
struct Value {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> bytes;
    bool operator==(const Value&) const = default;
};
using Where = std::tuple<RegistryRoot, std::wstring, std::wstring>;

Value Read(const Where& where) {
    const auto& [root, path, name] = where;
    BYTE data[4096] = {};
    DWORD size = sizeof data, type = 0;
    const LSTATUS status = RegGetValueW(root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                        path.c_str() + 1, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    if (status != ERROR_SUCCESS) return {};
    return {true, type, std::vector<BYTE>(data, data + size)};
}

// Every value that the tweaks' apply lists write or delete, as it stands now.
std::map<Where, Value> Snapshot(const std::vector<const Tweak*>& tweaks) {
    std::map<Where, Value> values;
    for (const Tweak* tweak : tweaks)
        for (const TweakAction& a : tweak->ApplyList) {
            const Where where{a.root, a.path, a.name};
            values[where] = Read(where);
        }
    return values;
}

bool RegistryOnly(const ActionList& list) {
    return std::all_of(list.begin(), list.end(), [](const TweakAction& a) {
        return a.kind == ActionKind::SetDword ||
               (a.kind == ActionKind::SetString && a.text.query == TextQuery::None) || a.kind == ActionKind::DeleteValue;
    });
}

// The state a box's mark shows, once read; nothing before.
std::optional<TweakState> MarkOf(HWND box) {
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.BoxMark");
    const LRESULT answer = SendMessageW(box, message, 0, 0);
    if ((answer & 0xF) == 0) return std::nullopt;
    return static_cast<TweakState>((answer & 0xF) - 1);
}

void ExpectBox(Program& program, const std::wstring& text, int answer) {
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message box; expected: " << ToUtf8(text);
    EXPECT_EQ(ToUtf8(Program::MessageText(box)), ToUtf8(text));
    Program::Answer(box, answer);
    ASSERT_TRUE(program.WaitUntilGone(box));
}

void ChooseRestoreRun1(Program& program) {
    PostMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(static_cast<int>(Command::RestoreRun1), 0), 0);
}

HWND WaitForDialog(Program& program) {
    HWND dialog = nullptr;
    Within60s([&] {
        dialog = FindWindowW(L"VorliskRestoreDialog", nullptr);
        return dialog && IsWindowVisible(dialog);
    });
    DWORD pid = 0;
    if (dialog) GetWindowThreadProcessId(dialog, &pid);
    return pid == program.ProcessId() ? dialog : nullptr;
}

void Press(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

std::wstring SelectedLine(HWND list) {
    const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return {};
    wchar_t text[1024] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, at, 0) >= 1024) return {};
    SendMessageW(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(RestoreFromWindow, TheDialogListsTheRunAndPutsItBackAndTheMarksFollow) {
    Program program(L"restore-run");
    program.Start();
    // Two tweaks that only write registry values, whose values are not yet all as they would leave them.
    std::vector<const Tweak*> picked;
    for (const Tweak* tweak : TweaksInRunOrder()) {
        if (picked.size() == 2) break;
        if (!RegistryOnly(tweak->ApplyList) || tweak->ApplyList.empty()) continue;
        picked.push_back(tweak);
    }
    ASSERT_EQ(picked.size(), 2u);
    const std::map<Where, Value> before = Snapshot(picked);
    std::map<std::wstring, TweakState> marksBefore;
    for (const Tweak* tweak : picked) {
        HWND box = program.CheckBox(tweak->Control);
        ASSERT_TRUE(Within60s([&] { return MarkOf(box).has_value(); })) << "no mark on " << ToUtf8(tweak->Control);
        marksBefore[tweak->Control] = *MarkOf(box);
    }

    for (const Tweak* tweak : TweaksInComponentOrder()) {
        HWND box = program.CheckBox(tweak->Control);
        const bool want = std::find(picked.begin(), picked.end(), tweak) != picked.end();
        if (program.Checked(box) != want) SendMessageW(box, BM_CLICK, 0, 0);
    }
    program.Click(program.Button(L"应用所选内容"));
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    ExpectBox(program, kSuccess, IDNO);
    ASSERT_NE(Snapshot(picked), before) << "the run changed nothing: pick other tweaks";
    for (const Tweak* tweak : picked)
        EXPECT_TRUE(Within60s([&] { return MarkOf(program.CheckBox(tweak->Control)) == TweakState::Applied; }))
            << ToUtf8(tweak->Control);
    const std::wstring settings = ReadFileText(program.SettingsPath());

    // Esc closes the dialog and asks nothing.
    ChooseRestoreRun1(program);
    HWND dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    HWND list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
    ASSERT_NE(list, nullptr);
    Press(list, VK_ESCAPE);
    ASSERT_TRUE(program.WaitUntilGone(dialog));
    EXPECT_EQ(program.WaitForMessageBox(300ms), nullptr);
    EXPECT_TRUE(IsWindowEnabled(program.Window()));

    // The newest run is offered first: this apply, its boxes named; Enter restores it.
    ChooseRestoreRun1(program);
    dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
    const std::wstring line = SelectedLine(list);
    EXPECT_NE(line.find(L"   apply   " + picked[0]->Control + L"," + picked[1]->Control + L"   "), std::wstring::npos)
        << ToUtf8(line);
    Press(list, VK_RETURN);

    HWND question = program.WaitForMessageBox();
    ASSERT_NE(question, nullptr);
    const std::wstring asked = Program::MessageText(question);
    EXPECT_TRUE(asked.starts_with(L"Restore the state before the run of ")) << ToUtf8(asked);
    EXPECT_NE(asked.find(L"Will be put back:"), std::wstring::npos) << ToUtf8(asked);
    for (const Tweak* tweak : picked)  // in the interface's language
        EXPECT_NE(asked.find(BoxCaptionIn(*tweak, kThisBuild, "zh")), std::wstring::npos) << ToUtf8(asked);
    Program::Answer(question, IDYES);
    ASSERT_TRUE(program.WaitUntilGone(question));
    HWND report = program.WaitForMessageBox();
    ASSERT_NE(report, nullptr);
    const std::wstring told = Program::MessageText(report);
    EXPECT_TRUE(told.starts_with(L"The state before the run of ") && told.find(L" is back.") != std::wstring::npos)
        << ToUtf8(told);
    Program::Answer(report, IDOK);
    ASSERT_TRUE(program.WaitUntilGone(report));

    EXPECT_EQ(Snapshot(picked), before);
    for (const Tweak* tweak : picked)
        EXPECT_TRUE(Within60s([&] { return MarkOf(program.CheckBox(tweak->Control)) == marksBefore[tweak->Control]; }))
            << ToUtf8(tweak->Control);
    EXPECT_EQ(ReadFileText(program.SettingsPath()), settings);  // a restore writes no Settings.ini

    // Listed again, now as restored, after the restore's own run.
    ChooseRestoreRun1(program);
    dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
    wchar_t text[1024] = {};
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_NE(std::wstring(text).find(L"   restore   "), std::wstring::npos) << ToUtf8(text);
    SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_TRUE(std::wstring(text).ends_with(L"   restored")) << ToUtf8(text);
    Press(list, VK_ESCAPE);
    ASSERT_TRUE(program.WaitUntilGone(dialog));
}

TEST(RestoreFromWindow, AnotherRunHoldingTheLockIsToldAndNothingChanges) {
    Program program(L"restore-busy");
    program.Start();
    wchar_t data[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH), 0u);
    const std::wstring lockPath = std::wstring(data) + L"\\Vorlisk\\Journal\\run.lock";

    ChooseRestoreRun1(program);
    HWND dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    HWND list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
    ASSERT_GT(SendMessageW(list, LB_GETCOUNT, 0, 0), 0) << "no run listed: the test before this one left none";
    // The lock as another run holds it: opened without sharing.
    HANDLE lock = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Press(list, VK_RETURN);
    HWND box = program.WaitForMessageBox();
    CloseHandle(lock);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ToUtf8(Program::MessageText(box)), "Another Vorlisk run is in progress.");
    Program::Answer(box, IDOK);
    ASSERT_TRUE(program.WaitUntilGone(box));
    EXPECT_TRUE(Within60s([&] { return IsWindowEnabled(program.Window()) != FALSE; }));
}

}  // namespace
}  // namespace vorlisk::gui
