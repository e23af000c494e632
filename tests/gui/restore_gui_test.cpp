// The restore of a run from the window: File > RestoreRun1 lists the runs, and the chosen one is put
// back after its confirmation; the marks follow. The real vorlisk.exe, driven from outside.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "app/main_window_layout.h"
#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/base/text.h"
#include "engine/journal/journal.h"
#include "engine/journal/journal_store.h"
#include "engine/run/state.h"
#include "engine/windows/journal/journal_folder.h"
#include "tests/gui/gui_driver.h"

namespace vorlisk::gui {
namespace {

using namespace std::chrono_literals;

// Compared whole against the second box that follows the apply; the \r\n pair is part of the text
// that Program::MessageText returns for a two-line message.
const std::wstring kSuccess = L"Changes have been applied successfully.\r\nDo you want to reboot the PC now?";

template <typename Condition>
bool Within60s(Condition done) {
    // Polls every 20 ms until the deadline. The final call to done() lets a condition that turns
    // true just at the deadline still count as met.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return done();
}

// A registry value as it stands: absent, or its type and bytes.
struct Value {
    // False both for a value that does not exist and for one that could not be read, so each of
    // these compares equal to a default Value.
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> bytes;
    // Compares presence, type and every byte, so the same bytes stored under a different registry
    // type count as a change.
    bool operator==(const Value&) const = default;
};
using Where = std::tuple<RegistryRoot, std::wstring, std::wstring>;

// Where is (root, path, name), which lets the same triple serve as a map key in Snapshot and as
// the address read here.
Value Read(const Where& where) {
    const auto& [root, path, name] = where;
    BYTE data[4096] = {};
    DWORD size = sizeof data, type = 0;
    // Passes the stored path without its first character as the subkey. RRF_RT_ANY accepts any
    // type, and RRF_NOEXPAND keeps REG_EXPAND_SZ text as stored rather than expanded.
    const LSTATUS status = RegGetValueW(root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                        path.c_str() + 1, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    // Any failure yields a default Value, so a missing value and an unreadable one look alike.
    if (status != ERROR_SUCCESS) return {};
    // size now holds the byte count RegGetValueW wrote, so only those bytes are kept, not the
    // whole 4096-byte buffer.
    return {true, type, std::vector<BYTE>(data, data + size)};
}

// Every value that the tweaks' apply lists write or delete, as it stands now.
std::map<Where, Value> Snapshot(const std::vector<const Tweak*>& tweaks) {
    // Keyed by root, path and name, so a value that both tweaks touch is read once. Comparing two
    // snapshots compares every value the tweaks could have changed.
    std::map<Where, Value> values;
    for (const Tweak* tweak : tweaks)
        for (const TweakAction& a : tweak->ApplyList) {
            const Where where{a.root, a.path, a.name};
            values[where] = Read(where);
        }
    return values;
}

bool RegistryOnly(const ActionList& list) {
    // An empty list passes, since all_of holds on no elements, which is why the caller also
    // rejects empty lists. A SetString counts only when its text needs no query.
    return std::all_of(list.begin(), list.end(), [](const TweakAction& a) {
        return a.kind == ActionKind::SetDword ||
               (a.kind == ActionKind::SetString && a.text.query == TextQuery::None) || a.kind == ActionKind::DeleteValue;
    });
}

// The state a box's mark shows, once read; nothing before.
std::optional<TweakState> MarkOf(HWND box) {
    // The message id is registered once per process. The program's boxes answer it with the mark
    // in the low four bits.
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.BoxMark");
    const LRESULT answer = SendMessageW(box, message, 0, 0);
    // A zero nibble means no mark has been set yet. Otherwise the nibble is the state plus one, so
    // an answer of 0x3 reads as TweakState 2.
    if ((answer & 0xF) == 0) return std::nullopt;
    return static_cast<TweakState>((answer & 0xF) - 1);
}

void ExpectBox(Program& program, const std::wstring& text, int answer) {
    // The ASSERTs end this helper early on failure. The caller's test continues, so callers see
    // the failure but keep running.
    HWND box = program.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message box; expected: " << ToUtf8(text);
    EXPECT_EQ(ToUtf8(Program::MessageText(box)), ToUtf8(text));
    Program::Answer(box, answer);
    ASSERT_TRUE(program.WaitUntilGone(box));
}

void ChooseRestoreRun1(Program& program) {
    // Posted rather than sent, so the test thread is not blocked while the program's modal dialog
    // runs inside the command.
    PostMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(static_cast<int>(Command::RestoreRun1), 0), 0);
}

HWND WaitForDialog(Program& program) {
    HWND dialog = nullptr;
    // The wait's result is ignored. If the dialog never shows, the process check below still
    // decides what is returned.
    Within60s([&] {
        dialog = FindWindowW(L"VorliskRestoreDialog", nullptr);
        return dialog && IsWindowVisible(dialog);
    });
    DWORD pid = 0;
    if (dialog) GetWindowThreadProcessId(dialog, &pid);
    // A dialog of the same class from another process is rejected, so only this program's dialog
    // is returned; otherwise nullptr.
    return pid == program.ProcessId() ? dialog : nullptr;
}

void Press(HWND window, WPARAM key) {
    // lParam 1 is a repeat count of one. For key-up, 0xC0000001 also sets the previous-state and
    // transition bits, as a real release would.
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

HWND ListOf(HWND dialog) { return FindWindowExW(dialog, nullptr, L"SysListView32", nullptr); }

// A row's cells as the dialog's columns hold them.
enum Cell { kTime, kKind, kTweaks, kChanges, kRestored };

// Used only in failure messages. For cells {"a", "b"} it gives "a | b".
std::string Joined(const std::vector<std::wstring>& cells) {
    std::wstring text;
    for (const std::wstring& cell : cells) text += (text.empty() ? L"" : L" | ") + cell;
    return ToUtf8(text);
}

TEST(RestoreFromWindow, TheDialogListsTheRunAndPutsItBackAndTheMarksFollow) {
    Program program(L"restore-run");
    program.Start();
    // Two tweaks that only write registry values, whose values are not yet all as they would leave them.
    std::vector<const Tweak*> picked;
    // Takes the first two tweaks in run order that only touch registry values and have at least
    // one step.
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
        // The marks before the run are kept so that, after the restore, each box can be checked to
        // be back to exactly this mark.
        marksBefore[tweak->Control] = *MarkOf(box);
    }

    for (const Tweak* tweak : TweaksInComponentOrder()) {
        HWND box = program.CheckBox(tweak->Control);
        const bool want = std::find(picked.begin(), picked.end(), tweak) != picked.end();
        // BM_CLICK toggles a box, so it is sent only where the box differs from what is wanted.
        // This leaves exactly the picked tweaks ticked.
        if (program.Checked(box) != want) SendMessageW(box, BM_CLICK, 0, 0);
    }
    program.Click(program.Button(L"应用所选内容"));
    // Answering No to the restore point and then to the reboot keeps the run short and leaves the
    // machine running.
    ExpectBox(program, L"Do you want to create a system restore point?", IDNO);
    ExpectBox(program, kSuccess, IDNO);
    // If both tweaks already held their target values, the restore would have nothing to put back,
    // so the test stops here.
    ASSERT_NE(Snapshot(picked), before) << "the run changed nothing: pick other tweaks";
    for (const Tweak* tweak : picked)
        EXPECT_TRUE(Within60s([&] { return MarkOf(program.CheckBox(tweak->Control)) == TweakState::Applied; }))
            << ToUtf8(tweak->Control);
    // Read after the apply, so the later comparison shows that the restore itself leaves the
    // settings file untouched.
    const std::wstring settings = ReadFileText(program.SettingsPath());

    // Esc closes the dialog and asks nothing.
    ChooseRestoreRun1(program);
    HWND dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    HWND list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    Press(list, VK_ESCAPE);
    ASSERT_TRUE(program.WaitUntilGone(dialog));
    // Waits 300 ms for any box. Esc must close the dialog without asking anything, and the main
    // window must be enabled again.
    EXPECT_EQ(program.WaitForMessageBox(300ms), nullptr);
    EXPECT_TRUE(IsWindowEnabled(program.Window()));

    // The newest run is offered first: this apply, its boxes named; Enter restores it.
    ChooseRestoreRun1(program);
    dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    list = ListOf(dialog);
    std::vector<std::vector<std::wstring>> rows = ListViewRows(list);
    // The row the dialog preselects must be the newest run, which is the apply just made.
    const int offered = ListViewSelection(list);
    ASSERT_TRUE(offered >= 0 && offered < static_cast<int>(rows.size())) << offered;
    const std::vector<std::wstring>& row = rows[static_cast<size_t>(offered)];
    EXPECT_EQ(ToUtf8(row[kKind]), "应用") << Joined(row);
    // The captions are in the zh interface language and are joined by "、" in tick order.
    EXPECT_EQ(ToUtf8(row[kTweaks]), ToUtf8(BoxCaptionIn(*picked[0], kThisBuild, "zh") + L"、" +
                                           BoxCaptionIn(*picked[1], kThisBuild, "zh")))
        << Joined(row);
    EXPECT_EQ(ToUtf8(row[kRestored]), "否") << Joined(row);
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

    // After the restore, every value the apply touched is back to its pre-run bytes, or absent
    // again if it was absent before.
    EXPECT_EQ(Snapshot(picked), before);
    for (const Tweak* tweak : picked)
        EXPECT_TRUE(Within60s([&] { return MarkOf(program.CheckBox(tweak->Control)) == marksBefore[tweak->Control]; }))
            << ToUtf8(tweak->Control);
    EXPECT_EQ(ReadFileText(program.SettingsPath()), settings);  // a restore writes no Settings.ini

    // Listed again, now as restored, after the restore's own run.
    ChooseRestoreRun1(program);
    dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    list = ListOf(dialog);
    rows = ListViewRows(list);
    // Rows come newest first: the restore's own run is on top, and the apply it undid is below,
    // now marked as restored.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(ToUtf8(rows[0][kKind]), "恢复") << Joined(rows[0]);
    EXPECT_EQ(ToUtf8(rows[1][kRestored]), "是") << Joined(rows[1]);
    Press(list, VK_ESCAPE);
    ASSERT_TRUE(program.WaitUntilGone(dialog));
}

TEST(RestoreFromWindow, AnotherRunHoldingTheLockIsToldAndNothingChanges) {
    Program program(L"restore-busy");
    program.Start();
    wchar_t data[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH), 0u);
    // The run lock lives in the journal folder under ProgramData, which is the same folder that
    // Plant writes journals into.
    const std::wstring lockPath = std::wstring(data) + L"\\Vorlisk\\Journal\\run.lock";

    ChooseRestoreRun1(program);
    HWND dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    HWND list = ListOf(dialog);
    // The dialog needs a row to act on. This relies on journals left in the folder by the earlier
    // test.
    ASSERT_GT(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0) << "no run listed: the test before this one left none";
    // The lock as another run holds it: opened without sharing.
    HANDLE lock = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Share mode 0 makes any other open of the file fail while this handle lives. DELETE_ON_CLOSE
    // removes the file once it is closed.
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Press(list, VK_RETURN);
    HWND box = program.WaitForMessageBox();
    // Closed before the next ASSERT, so a failed check cannot leave the lock held for later tests.
    CloseHandle(lock);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ToUtf8(Program::MessageText(box)), "Another Vorlisk run is in progress.");
    Program::Answer(box, IDOK);
    ASSERT_TRUE(program.WaitUntilGone(box));
    EXPECT_TRUE(Within60s([&] { return IsWindowEnabled(program.Window()) != FALSE; }));
}

// ---- The rows: the user's local time, the interface's language ----------------------------

// Tweaks whose first step writes a DWORD below HKLM: a journal line of theirs is quickly made.
std::vector<const Tweak*> DwordTweaks(size_t count) {
    // May return fewer than count if too few tweaks match. Callers assert the size.
    std::vector<const Tweak*> found;
    for (const Tweak* tweak : TweaksInRunOrder()) {
        if (found.size() == count) break;
        const ActionList& steps = tweak->ApplyList;
        // Only the first step is checked, since DwordLine builds its journal line from that step
        // alone.
        if (!steps.empty() && steps.front().kind == ActionKind::SetDword && steps.front().root == RegistryRoot::HKLM)
            found.push_back(tweak);
    }
    return found;
}

// The line a run writes before its first step sets its DWORD over `prior`.
JournalRecord DwordLine(const Tweak& tweak, std::int32_t prior) {
    // prior is the value recorded as standing before the run, and intended is the first step's
    // value. A restore would put prior back.
    const TweakAction& step = tweak.ApplyList.front();
    JournalRecord line;
    line.box = tweak.Control;
    line.target = {TargetKind::Value, step.root, step.path, step.name};
    line.prior = ValueState(DwordData(prior));
    line.intended = ValueState(DwordData(step.value));
    return line;
}

// A run's journal, planted in the machine's folder as the run would have left it.
void Plant(RunKind kind, const JournalTime& start, const std::vector<const Tweak*>& ticked,
           const std::vector<JournalRecord>& lines, const std::wstring& restores = {}) {
    // The ASSERTs return from Plant only, so callers carry on after a failed plant.
    const JournalFolderResult folder = OpenJournalFolder();
    ASSERT_TRUE(folder.ok()) << ToUtf8(folder.Message());
    JournalHeader header;
    header.start = start;
    header.kind = kind;
    header.restores = restores;
    for (const Tweak* tweak : ticked) header.boxes.push_back(tweak->Control);
    std::string bytes = FormatHeader(header);
    for (const JournalRecord& line : lines) bytes += FormatRecord(line);
    const std::wstring path = folder.folder + L"\\" + JournalFileName(start);
    // Clears any file of the same name first, so the journal holds exactly this header and these
    // lines.
    DeleteFileW(path.c_str());
    ASSERT_TRUE(WriteNewFile(path, bytes)) << ToUtf8(path);
}

// The rows whose time is `time`.
std::vector<std::vector<std::wstring>> RowsAt(const std::vector<std::vector<std::wstring>>& rows, const wchar_t* time) {
    // Matches the time cell exactly, so a time shown in any other form finds no row.
    std::vector<std::vector<std::wstring>> at;
    for (const auto& row : rows)
        if (row[kTime] == time) at.push_back(row);
    return at;
}

TEST(RestoreFromWindow, TheRowsNameEachRunInLocalTimeAndTheInterfacesLanguage) {
    // India's time, UTC+5:30 all year, as the runner sets it for the whole session.
    wchar_t zone[32] = {};
    GetEnvironmentVariableW(L"TZ", zone, 32);
    ASSERT_EQ(ToUtf8(zone), "IST-5:30") << "run through tests/gui/run-gui-tests.sh, which sets the time zone";
    const std::vector<const Tweak*> five = DwordTweaks(5);
    ASSERT_EQ(five.size(), 5u);
    // The sixth matching tweak, used for the planted undo and restore, apart from the five ticked
    // in the apply.
    const Tweak& undone = *DwordTweaks(6).back();
    // The first tweak's value holds what the planted apply left: the confirmation names it as put back.
    const TweakAction& step = five[0]->ApplyList.front();
    const Where where{step.root, step.path, step.name};
    // Kept so the value can be put back, or deleted, at the end of the test.
    const Value before = Read(where);
    const wchar_t* key = step.path.c_str() + 1;
    const DWORD left = static_cast<DWORD>(step.value);
    // Sets the value to what the apply's step writes. The planted line records left + 1 as prior,
    // so a restore would change it.
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, step.name.c_str(), REG_DWORD, &left, sizeof left), ERROR_SUCCESS);

    // In UTC. The apply's local time, five and a half hours later, is in the next year; the undo was
    // restored by the restore an hour after it.
    Plant(RunKind::Apply, {2026, 12, 31, 20, 30, 15, 0}, five, {DwordLine(*five[0], static_cast<std::int32_t>(left) + 1)});
    Plant(RunKind::Undo, {2026, 6, 15, 3, 0, 0, 0}, {&undone}, {DwordLine(undone, 0)});
    // The restores field gives the undo's start in the same digits, which makes the undo's row
    // read as restored.
    Plant(RunKind::Restore, {2026, 6, 15, 4, 0, 0, 0}, {&undone}, {DwordLine(undone, 1)}, L"20260615-030000-000");

    Program program(L"restore-rows");
    program.Start();
    auto caption = [](const Tweak& tweak, const char* language) { return BoxCaptionIn(tweak, kThisBuild, language); };
    // zh comes first because the program starts in that language. The en pass switches language
    // with Language1 before opening the dialog.
    const struct {
        const char* language;
        std::vector<std::wstring> headings;
        std::wstring apply, undo, restore, yes, no, fiveTweaks;
    } languages[] = {
        {"zh", {L"时间", L"类型", L"调整项", L"更改数", L"已恢复"}, L"应用", L"撤消", L"恢复", L"是", L"否",
         caption(*five[0], "zh") + L"、" + caption(*five[1], "zh") + L" 等另外 3 项"},
        {"en", {L"Time", L"Kind", L"Tweaks", L"Changes", L"Restored"}, L"Apply", L"Undo", L"Restore", L"Yes", L"No",
         caption(*five[0], "en") + L", " + caption(*five[1], "en") + L" and 3 more"},
    };
    for (const auto& l : languages) {
        if (std::string_view(l.language) == "en")
            PostMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(static_cast<int>(Command::Language1), 0), 0);
        ChooseRestoreRun1(program);
        HWND dialog = WaitForDialog(program);
        ASSERT_NE(dialog, nullptr) << l.language;
        HWND list = ListOf(dialog);
        EXPECT_EQ(ListViewHeadings(list), l.headings) << l.language;
        const auto rows = ListViewRows(list);
        const std::wstring undoneCaption = caption(undone, l.language);
        const struct {
            const wchar_t* time;
            std::vector<std::wstring> row;
        } expected[] = {
            {L"2027-01-01 02:00:15", {L"2027-01-01 02:00:15", l.apply, l.fiveTweaks, L"1", l.no}},
            {L"2026-06-15 08:30:00", {L"2026-06-15 08:30:00", l.undo, undoneCaption, L"1", l.yes}},
            {L"2026-06-15 09:30:00", {L"2026-06-15 09:30:00", l.restore, undoneCaption, L"1", l.no}},
        };
        for (const auto& e : expected) {
            const auto at = RowsAt(rows, e.time);
            std::string listed;
            for (const auto& row : rows) listed += "\n" + Joined(row);
            ASSERT_EQ(at.size(), 1u) << l.language << " " << ToUtf8(e.time) << " among the rows:" << listed;
            EXPECT_EQ(Joined(at[0]), Joined(e.row)) << l.language;
        }
        // The apply chosen with the keyboard: the confirmation names its time as its row does.
        int index = 0;
        while (rows[static_cast<size_t>(index)][kTime] != L"2027-01-01 02:00:15") ++index;
        Press(list, VK_HOME);
        // Home then Down index times moves the selection to the apply's row whatever order the
        // dialog lists the rows in.
        for (int down = 0; down < index; ++down) Press(list, VK_DOWN);
        Press(list, VK_RETURN);
        HWND question = program.WaitForMessageBox();
        ASSERT_NE(question, nullptr) << l.language;
        // Only the first tweak has a journal line, and the expected text names only its caption,
        // though all five were ticked.
        EXPECT_EQ(ToUtf8(Program::MessageText(question)),
                  ToUtf8(L"Restore the state before the run of 2027-01-01 02:00:15?\r\n\r\nWill be put back:\r\n" +
                         caption(*five[0], l.language)));
        Program::Answer(question, IDNO);
        ASSERT_TRUE(program.WaitUntilGone(question)) << l.language;
        EXPECT_EQ(program.WaitForMessageBox(300ms), nullptr) << l.language;
    }
    // REG_DWORD bytes are little-endian, so a left of 0x00000001 reads back as {01, 00, 00, 00}.
    const Value stillLeft{true, REG_DWORD, {BYTE(left), BYTE(left >> 8), BYTE(left >> 16), BYTE(left >> 24)}};
    EXPECT_EQ(Read(where), stillLeft) << "a confirmation answered No changes nothing";

    // Puts the value back as it was before the test, or deletes it if it did not exist then.
    if (before.present)
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, step.name.c_str(), before.type, before.bytes.data(),
                        static_cast<DWORD>(before.bytes.size()));
    else
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key, step.name.c_str());
}

}  // namespace
}  // namespace vorlisk::gui
