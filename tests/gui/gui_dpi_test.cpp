// The real vorlisk.exe under Wine in a prefix at 144 dpi (150 %), driven from outside on a display
// large enough for it: the layout at one and a half times, captions that fit in both languages, the
// About box, and a move to a monitor of another dpi and back.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "app/main_window_layout.h"
#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/settings/languages.h"
#include "tests/gui/gui_driver.h"
#include "tests/gui/layout_check.h"

namespace vorlisk::gui {
namespace {

using namespace std::chrono_literals;

constexpr int kPrefixDpi = 144;

template <typename Condition>
bool Eventually(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    return done();
}

HWND FocusOf(Program& program) {
    GUITHREADINFO info{sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(program.Window(), nullptr), &info);
    return info.hwndFocus;
}

void Choose(Program& program, vorlisk::Command command) {
    PostMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

std::set<std::wstring> TickedBoxes(Program& program) {
    std::set<std::wstring> ticked;
    for (const Tweak* tweak : TweaksInComponentOrder())
        if (program.Checked(program.CheckBox(tweak->Control))) ticked.insert(tweak->Control);
    return ticked;
}

// The prefix's dpi took hold: this test program is at it too.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

TEST(At144Dpi, TheWindowIsTheLayoutAtOneAndAHalfTimesAndNoCaptionIsCut) {
    ASSERT_EQ(ScreenDpi(), kPrefixDpi);
    Program program(L"dpi-layout");
    program.Start();
    ExpectMainWindowLayout(program, kPrefixDpi);
    ExpectCaptionsFit(program, kPrefixDpi);

    // Found by its Chinese text: the window stays, its text changes.
    HWND warning = program.Find(L"Static", LabelText(*BuiltInAppsTab().label, kThisBuild));
    ASSERT_NE(warning, nullptr);
    Choose(program, vorlisk::Command::Language1);
    const Tweak& last = *TweaksInComponentOrder().back();
    ASSERT_TRUE(Eventually([&] {
        return Text(program.CheckBox(last.Control)) == BuiltInTexts("en").Get(ToUtf8(last.Control));
    }));
    ExpectCaptionsFit(program, kPrefixDpi);
    EXPECT_EQ(ToUtf8(Text(warning)), ToUtf8(BuiltInTexts("en").Get("Label1")));
    EXPECT_GE(RectIn(warning, GetParent(warning)).right - RectIn(warning, GetParent(warning)).left,
              TextWidth(BuiltInTexts("en").Get("Label1"), kPrefixDpi));
    HWND tabs = FindWindowExW(program.Window(), nullptr, WC_TABCONTROLW, nullptr);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);  // the English tabs stay on one row
}

TEST(At144Dpi, TheAboutBoxIsItsLayoutAtOneAndAHalfTimes) {
    Program program(L"dpi-about");
    program.Start();
    Choose(program, vorlisk::Command::About1);
    HWND about = nullptr;
    ASSERT_TRUE(Eventually([&] {
        about = FindWindowW(L"TForm2", nullptr);
        return about && IsWindowVisible(about);
    }));
    RECT client{};
    GetClientRect(about, &client);
    EXPECT_EQ(client.right, Scaled(374, kPrefixDpi));
    EXPECT_EQ(client.bottom, Scaled(226, kPrefixDpi));
    // Each control at its place; a label as high as designed and at least as wide (it grows to its text).
    struct Control {
        const wchar_t* cls;
        int x, y, width, height;
    };
    const Control controls[] = {{L"Static", 34, 32, 92, 16},  {L"Static", 34, 63, 156, 13}, {L"Static", 34, 94, 110, 13},
                                {L"Static", 34, 125, 96, 13}, {L"Button", 33, 162, 126, 25}};
    std::size_t found = 0;
    for (HWND child : Children(about)) {
        const RECT r = RectIn(child, about);
        for (const Control& c : controls)
            if (ClassOf(child) == c.cls && r.left == Scaled(c.x, kPrefixDpi) && r.top == Scaled(c.y, kPrefixDpi)) {
                ++found;
                EXPECT_EQ(r.bottom - r.top, Scaled(c.height, kPrefixDpi)) << ToUtf8(Text(child));
                EXPECT_GE(r.right - r.left, Scaled(c.width, kPrefixDpi)) << ToUtf8(Text(child));
            }
    }
    EXPECT_EQ(found, std::size(controls));
    PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(about); }));
}

TEST(At144Dpi, TheRestoreDialogIsItsLayoutAtOneAndAHalfTimes) {
    Program program(L"dpi-restore");
    program.Start();
    Choose(program, vorlisk::Command::RestoreRun1);
    HWND dialog = nullptr;
    ASSERT_TRUE(Eventually([&] {
        dialog = FindWindowW(L"VorliskRestoreDialog", nullptr);
        return dialog && IsWindowVisible(dialog);
    }));
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, Scaled(720, kPrefixDpi));
    EXPECT_EQ(client.bottom, Scaled(262, kPrefixDpi));
    struct Control {
        const wchar_t* cls;
        int x, y, width, height;
    };
    const Control controls[] = {{L"Static", 12, 10, 696, 16},
                                {L"SysListView32", 12, 30, 696, 184},
                                {L"Button", 524, 226, 84, 25},
                                {L"Button", 616, 226, 84, 25}};
    std::size_t found = 0;
    for (HWND child : Children(dialog)) {
        if (GetParent(child) != dialog) continue;
        const RECT r = RectIn(child, dialog);
        for (const Control& c : controls)
            if (ClassOf(child) == c.cls && r.left == Scaled(c.x, kPrefixDpi) && r.top == Scaled(c.y, kPrefixDpi) &&
                r.right - r.left == Scaled(c.width, kPrefixDpi) && r.bottom - r.top == Scaled(c.height, kPrefixDpi))
                ++found;
    }
    EXPECT_EQ(found, std::size(controls));
    HWND list = FindWindowExW(dialog, nullptr, L"SysListView32", nullptr);
    const int widths[] = {116, 56, 374, 64, 64};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column)
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), Scaled(widths[column], kPrefixDpi)) << column;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Eventually([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
}

// Wine never sends WM_DPICHANGED: the test sends it, as Windows does when the window moves to a
// monitor of another dpi, and the window lays itself out anew at the dpi it carries each time.
TEST(DpiChange, TheWindowLaysItselfOutAgainAndKeepsTicksFocusAndTab) {
    Program program(L"dpi-change");
    program.Start();
    HWND form = program.Window();
    HWND tabs = FindWindowExW(form, nullptr, WC_TABCONTROLW, nullptr);
    // A tick changed by hand, the second page shown, one of its boxes focused.
    const Tweak& onPage = PrivacyTab().tweaks.front();
    program.SelectPage(1);
    ASSERT_TRUE(Eventually([&] { return IsWindowVisible(program.CheckBox(onPage.Control)) != FALSE; }));
    HWND box = program.CheckBox(onPage.Control);
    const bool before = program.Checked(box);
    program.Click(box);
    ASSERT_TRUE(Eventually([&] { return program.Checked(box) != before && FocusOf(program) == box; }));
    const std::set<std::wstring> ticked = TickedBoxes(program);

    // How far the page is scrolled: from where its first box stands against where the layout puts it.
    HWND scrollBox = GetParent(box);
    int dpiNow = kPrefixDpi;
    const auto scrolled = [&] { return Scaled(onPage.Layout.y, dpiNow) - RectIn(box, scrollBox).top; };
    const auto wheel = [&](int notches) {
        SendMessageW(scrollBox, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(notches * WHEEL_DELTA)), 0);
    };

    for (const int dpi : {96, 144, 96}) {
        SCOPED_TRACE("moved to a monitor at " + std::to_string(dpi) + " dpi");
        wheel(-1);  // one notch down: the page scrolled before the move
        const int before = scrolled();
        ASSERT_GT(before, 0);
        RECT now{};
        GetWindowRect(form, &now);
        // Where the system would put it, about: the client area is made exact by the window itself.
        const RECT suggested{now.left, now.top, now.left + Scaled(760, dpi), now.top + Scaled(620, dpi)};
        SendDpiChanged(form, dpi, suggested);
        const int from = dpiNow;
        dpiNow = dpi;
        EXPECT_EQ(scrolled(), MulDiv(before, dpi, from)) << "the page is scrolled as far in proportion";
        wheel(3);  // back to the top, where the layout's figures hold
        ASSERT_EQ(scrolled(), 0);
        ExpectMainWindowLayout(program, dpi);
        ExpectCaptionsFit(program, dpi);
        EXPECT_EQ(TickedBoxes(program), ticked);
        EXPECT_EQ(FocusOf(program), box);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsWindowVisible(box));
    }
}

}  // namespace
}  // namespace vorlisk::gui
