// Hidden commands, pauses and the message pump with Wine's real processes and message queue.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>

#include "engine/windows/commands.h"
#include "engine/windows/message_pump.h"
#include "engine/windows/system_actions.h"
#include "wine_test_support.h"

namespace vorlisk {
namespace {

using testing::FileExists;
using testing::FreshTempFolder;

constexpr UINT kProbeMessage = WM_APP + 7;

// A message-only window that notes when it receives kProbeMessage.
class ProbeWindow {
public:
    ProbeWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ProbeWindow::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VorliskProbeWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        received = 0;
        whileMarkerMissing = false;
    }
    ~ProbeWindow() { DestroyWindow(window_); }
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    void Post() { PostMessageW(window_, kProbeMessage, 0, 0); }

    static inline int received = 0;
    static inline bool whileMarkerMissing = false;
    static inline std::wstring marker;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kProbeMessage) {
            ++received;
            whileMarkerMissing = !marker.empty() && !FileExists(marker);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

TEST(RunHidden, StartsTheTrimmedCommandAndWaitsForIt) {
    const std::wstring folder = FreshTempFolder(L"trim");
    const std::wstring out = folder + L"\\trimmed.txt";
    DeleteFileW(out.c_str());
    EXPECT_TRUE(RunHiddenCommand(L" \t\r\n\x01 cmd.exe /c echo done> " + Quoted(out) + L" \r\n\t ", RunAs::Program));
    EXPECT_TRUE(FileExists(out));  // waited for: the file is there when the step returns
}

TEST(RunHidden, EmptyOrBlankStartsNothingAndIsNoFailure) {
    for (const wchar_t* line : {L"", L"   ", L"\r\n\t", L"\x1F \x01"}) EXPECT_TRUE(RunHiddenCommand(line, RunAs::Program));
}

TEST(RunHidden, ACommandThatCannotStartIsAFailure) {
    EXPECT_FALSE(RunHiddenCommand(L"C:\\no\\such\\folder\\program.exe /x", RunAs::Program));
    EXPECT_FALSE(RunHiddenCommand(L"  vorlisk-no-such-program-anywhere  ", RunAs::Program));
}

TEST(RunHidden, AFailingCommandIsNoFailureOfTheStep) {
    EXPECT_TRUE(RunHiddenCommand(L"cmd.exe /c exit 3", RunAs::Program));
}

TEST(RunHidden, KeepsDispatchingMessagesWhileALongCommandRuns) {
    const std::wstring folder = FreshTempFolder(L"long");
    const std::wstring marker = folder + L"\\ended.txt";
    DeleteFileW(marker.c_str());
    ProbeWindow window;
    ProbeWindow::marker = marker;
    window.Post();
    const auto start = std::chrono::steady_clock::now();
    // cmd strips the outermost pair of quotes around everything after /c.
    const std::wstring line =
        L"cmd.exe /c \"" + Quoted(ProgramFolder() + L"vorlisk_wine_helper.exe") + L" sleep 2000 " + Quoted(marker) + L"\"";
    EXPECT_TRUE(RunHiddenCommand(line, RunAs::Program));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ProbeWindow::received, 1);
    EXPECT_TRUE(ProbeWindow::whileMarkerMissing) << "the message waited until the command had ended";
    EXPECT_TRUE(FileExists(marker)) << "returned before the command ended";
    EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
    ProbeWindow::marker.clear();
}

TEST(RunHidden, UsesTheSystemFoldersInterpreterNotOnePlantedInTheCurrentFolder) {
    const std::wstring planted = FreshTempFolder(L"planted");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"vorlisk_wine_helper.exe").c_str(), (planted + L"\\cmd.exe").c_str(), FALSE));
    DeleteFileW((planted + L"\\fake-cmd-ran.txt").c_str());
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(planted.c_str()));
    const bool started = RunHiddenCommand(L"cmd.exe /c echo real> real-cmd-ran.txt", RunAs::Program);
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(started);
    EXPECT_FALSE(FileExists(planted + L"\\fake-cmd-ran.txt"));
    EXPECT_TRUE(FileExists(planted + L"\\real-cmd-ran.txt"));
}

TEST(RunHidden, InterpreterPathOnlyForLinesThatStartWithCmdExe) {
    const std::wstring cmd = GetSystemDir() + L"\\cmd.exe";
    struct Case {
        const wchar_t* line;
        bool interpreter;
    };
    const Case cases[] = {
        {L"cmd.exe /c sc stop DiagTrack", true},
        {L"CMD.EXE /c exit", true},
        {L"cmd.exe", true},
        {L"cmd.exe\t/c exit", true},
        {L"cmd.exec /c exit", false},
        {L"notcmd.exe /c exit", false},
        {L"\"cmd.exe\" /c exit", false},
        {L"powershell.exe -c x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(InterpreterPathFor(c.line), c.interpreter ? cmd : L"") << c.line;
}

TEST(RunHidden, AsDesktopUserFallsBackWhereThereIsNoLinkedToken) {
    const std::wstring out = FreshTempFolder(L"desktop") + L"\\desktop.txt";
    DeleteFileW(out.c_str());
    EXPECT_TRUE(RunHiddenCommand(L"cmd.exe /c echo x> " + Quoted(out), RunAs::DesktopUser));
    EXPECT_TRUE(FileExists(out));
}

TEST(Pause, LastsAtLeastTheGivenTime) {
    // Lower bounds only. GetTickCount and the steady clock may round apart by a millisecond.
    for (std::uint32_t ms : {0u, 1u, 25u, 100u, 250u}) {
        const auto start = std::chrono::steady_clock::now();
        PauseMilliseconds(ms);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed + std::chrono::milliseconds(2), std::chrono::milliseconds(ms)) << ms;
    }
}

TEST(Pause, ZeroStillPumpsOnce) {
    ProbeWindow window;
    window.Post();
    PauseMilliseconds(0);
    EXPECT_EQ(ProbeWindow::received, 1);
}

TEST(PumpMessages, DispatchesEverythingWaitingAndRemembersAQuit) {
    ProbeWindow window;
    window.Post();
    PostQuitMessage(7);
    window.Post();
    EXPECT_FALSE(QuitRequested());
    PumpMessages();
    EXPECT_EQ(ProbeWindow::received, 2);  // the quit did not stop the pump
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(QuitExitCode(), 7);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the queue is empty
}

TEST(PumpMessages, HandsEachMessageToThePreTranslationFirst) {
    ProbeWindow window;
    int seen = 0;
    // The first probe is consumed, as the window's keyboard handling consumes a Tab.
    SetPreTranslate([&seen](const MSG& msg) { return msg.message == kProbeMessage && ++seen == 1; });
    window.Post();
    window.Post();
    PumpMessages();
    SetPreTranslate(nullptr);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(ProbeWindow::received, 1);  // the consumed one was not dispatched
}

}  // namespace
}  // namespace vorlisk
