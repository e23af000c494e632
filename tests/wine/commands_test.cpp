// Hidden commands, pauses and the message pump with Wine's real processes and message queue.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/windows/base/message_pump.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/commands.h"
#include "helpers/sleeper_process.h"
#include "wine_test_support.h"

namespace vorlisk {
namespace {

using testing::FileExists;
using testing::FreshTempFolder;
using testing::SleeperPath;
using namespace std::chrono_literals;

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

// One argument of a command line, as the C runtime reads it back.
std::wstring AsOneArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'"') quoted.append(backslashes + 1, L'\\');
        backslashes = c == L'\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L"\"";
}

// Reads the pipe until its end (true), or until `bound` has passed with the pipe still open (false).
bool ReadToEnd(HANDLE pipe, std::string& text, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
        if (available > 0) {
            std::string chunk(available, '\0');
            DWORD read = 0;
            if (!ReadFile(pipe, chunk.data(), available, &read, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
            text.append(chunk, 0, read);
        } else if (std::chrono::steady_clock::now() > deadline) {
            return false;
        } else {
            Sleep(10);
        }
    }
}

DWORD ProcessIdIn(const std::wstring& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char digits[16] = {};
    DWORD read = 0;
    if (!file || !ReadFile(file.Get(), digits, sizeof digits - 1, &read, nullptr)) return 0;
    return std::strtoul(digits, nullptr, 10);
}

// A caller that captures our output (a deployment tool, a script) reads a Windows pipe to its end.
// A step whose command starts a long-lived program and ends at once, as `start` does, must not hand
// that program the pipe: the end of output comes when the process running the step ends.
TEST(RunHidden, AProgramTheCommandLeavesRunningHoldsNoneOfTheCallersOutput) {
    const std::wstring helper = ProgramFolder() + L"vorlisk_wine_helper.exe";
    const std::wstring folder = FreshTempFolder(L"inherit");
    int index = 0;
    for (const std::wstring runAs : {L"program", L"desktop-user"}) {
        SCOPED_TRACE(ToUtf8(runAs));
        ++index;
        const std::wstring eventName =
            L"Local\\vorlisk-inherit-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(index);
        Handle sleeperReady(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
        ASSERT_TRUE(sleeperReady);
        const std::wstring pidFile = folder + L"\\sleeper-" + std::to_wstring(index) + L".pid";
        DeleteFileW(pidFile.c_str());
        const std::wstring step = Quoted(helper) + L" start " + Quoted(pidFile) + L" " + Quoted(SleeperPath()) +
                                  L" ready " + eventName;

        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        Handle readEnd, writeEnd;
        ASSERT_TRUE(CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0));
        ASSERT_TRUE(SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0));  // the runner gets the write end only
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd.Get();
        startup.hStdError = writeEnd.Get();
        std::wstring runner = Quoted(helper) + L" run-hidden " + runAs + L" " + AsOneArgument(step);
        PROCESS_INFORMATION started = {};
        ASSERT_TRUE(CreateProcessW(helper.c_str(), runner.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &started));
        Handle runnerProcess(started.hProcess), runnerThread(started.hThread);
        writeEnd.Reset();  // from here on the runner's copy, and whatever inherited it, keep the pipe open

        // Generous bounds, only so that a held pipe fails the test instead of hanging it.
        const bool runnerEnded = WaitForSingleObject(runnerProcess.Get(), 30000) == WAIT_OBJECT_0;
        EXPECT_TRUE(runnerEnded) << "the runner did not end within 30 s";
        if (!runnerEnded) TerminateProcess(runnerProcess.Get(), 1);
        const bool sleeperStarted = WaitForSingleObject(sleeperReady.Get(), 30000) == WAIT_OBJECT_0;
        EXPECT_TRUE(sleeperStarted) << "the command did not start the sleeper";
        const DWORD sleeperId = ProcessIdIn(pidFile);
        Handle sleeper(sleeperId ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, sleeperId) : nullptr);
        EXPECT_TRUE(sleeper) << "no running sleeper of id " << sleeperId;

        std::string output;
        EXPECT_TRUE(ReadToEnd(readEnd.Get(), output, 30s))
            << "no end of output 30 s after the runner ended: the sleeper holds the pipe";
        if (sleeper) {
            EXPECT_EQ(WaitForSingleObject(sleeper.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
                << "the sleeper had ended before the output did: the test shows nothing";
            TerminateProcess(sleeper.Get(), 1);  // ours, by the id it was started with
            WaitForSingleObject(sleeper.Get(), 30000);
        }
        ReadToEnd(readEnd.Get(), output, 30s);  // the rest, once the sleeper is gone
        EXPECT_NE(output.find("ran"), std::string::npos) << "the runner's output did not reach the pipe: " << output;
        DWORD exitCode = 1;
        GetExitCodeProcess(runnerProcess.Get(), &exitCode);
        EXPECT_EQ(exitCode, 0u) << "the step's command did not start";
    }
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
