#include "engine/windows/system/commands.h"

#include <winsafer.h>

#include <vector>

#include "engine/base/text.h"
#include "engine/windows/base/message_pump.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/pause_clock.h"

namespace vorlisk {

namespace {

constexpr DWORD kCreationFlags = CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS;  // 0x30
constexpr DWORD kWaitSlice = 50;
// No handle of ours goes to a command: a program it leaves running would keep a caller's pipe to our
// output open, and the caller would wait for an end of output that never comes.
constexpr BOOL kInheritHandles = FALSE;

STARTUPINFOW HiddenWindow() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    return startup;
}

// The unelevated token linked to ours, as a primary token; empty when there is none (UAC off,
// a standard user, Wine) or the system will not hand it out in a usable form.
Handle DesktopUserToken() {
    Handle own;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, own.Receive())) return {};
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    // Only an elevated token links to the limited one; a limited token links to the full one.
    if (!GetTokenInformation(own.Get(), TokenElevationType, &type, sizeof type, &size) ||
        type != TokenElevationTypeFull)
        return {};
    TOKEN_LINKED_TOKEN linked = {};
    if (!GetTokenInformation(own.Get(), TokenLinkedToken, &linked, sizeof linked, &size)) return {};
    Handle limited(linked.LinkedToken);
    Handle primary;
    if (!DuplicateTokenEx(limited.Get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                          primary.Receive()))
        return {};
    return primary;
}

// Where the linked token cannot be used (an elevated process gets it only at identification
// level unless it holds the TCB privilege), a "normal user" token computed from our own: the
// administrators group made deny-only, the privileges dropped, medium integrity. It is a
// restricted form of our own token, so starting a process with it needs no extra privilege.
Handle NormalUserToken() {
    Handle token;
    {
        SaferLevel level;
        if (!SaferCreateLevel(SAFER_SCOPEID_USER, SAFER_LEVELID_NORMALUSER, SAFER_LEVEL_OPEN, level.Receive(),
                              nullptr) ||
            !SaferComputeTokenFromLevel(level.Get(), nullptr, token.Receive(), 0, nullptr))
            return {};
    }
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
    AllocatedSid medium;
    if (!AllocateAndInitializeSid(&authority, 1, SECURITY_MANDATORY_MEDIUM_RID, 0, 0, 0, 0, 0, 0, 0, medium.Receive()))
        return {};
    TOKEN_MANDATORY_LABEL label = {};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = medium.Get();
    if (!SetTokenInformation(token.Get(), TokenIntegrityLevel, &label, sizeof label + GetLengthSid(medium.Get())))
        return {};
    return token;
}

bool StartWithToken(HANDLE token, const wchar_t* app, std::vector<wchar_t>& line, STARTUPINFOW& startup,
                    PROCESS_INFORMATION& started) {
    return CreateProcessAsUserW(token, app, line.data(), nullptr, nullptr, kInheritHandles, kCreationFlags, nullptr,
                                nullptr, &startup, &started) ||
           // Hands on no handle: it has no choice to.
           CreateProcessWithTokenW(token, 0, app, line.data(), kCreationFlags, nullptr, nullptr, &startup, &started);
}

bool Start(const std::wstring& application, std::vector<wchar_t>& line, RunAs runAs, PROCESS_INFORMATION& started) {
    STARTUPINFOW startup = HiddenWindow();
    const wchar_t* app = application.empty() ? nullptr : application.c_str();
    if (runAs == RunAs::DesktopUser) {
        // Only an elevated program has something to shed; otherwise it starts as it is.
        if (Handle token = DesktopUserToken(); token && StartWithToken(token.Get(), app, line, startup, started))
            return true;
        if (IsElevated().value_or(false))
            if (Handle token = NormalUserToken(); token && StartWithToken(token.Get(), app, line, startup, started))
                return true;
        // Neither token could start it (as under Wine): start it as before, as the program.
    }
    return CreateProcessW(app, line.data(), nullptr, nullptr, kInheritHandles, kCreationFlags, nullptr, nullptr,
                          &startup, &started) != FALSE;
}

bool StartsWithInterpreter(const std::wstring& line) {
    static const std::wstring kCmd = L"cmd.exe";
    if (line.size() < kCmd.size() || !EqualsIgnoringAsciiCase(line.substr(0, kCmd.size()), kCmd)) return false;
    return line.size() == kCmd.size() || line[kCmd.size()] <= L' ';
}

}  // namespace

std::wstring InterpreterPathFor(const std::wstring& commandLine) {
    if (!StartsWithInterpreter(commandLine)) return {};
    const std::wstring systemDir = GetSystemDir();
    return systemDir.empty() ? std::wstring() : systemDir + L"\\cmd.exe";
}

bool RunHiddenCommand(const std::wstring& commandLine, RunAs runAs) {
    const std::wstring trimmed = TrimControlAndBlank(commandLine);
    if (trimmed.empty()) return true;  // nothing to start is no failure
    // CreateProcessW may write into the command line: give it a private, writable copy.
    std::vector<wchar_t> line(trimmed.begin(), trimmed.end());
    line.push_back(L'\0');
    // The interpreter by full path, so that no cmd.exe beside the program is picked up; the
    // command line itself stays as given.
    const std::wstring application = InterpreterPathFor(trimmed);

    PROCESS_INFORMATION started = {};
    if (!Start(application, line, runAs, started)) return false;
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    // Only a timeout means "still running"; a failed wait must not keep us here for ever.
    while (WaitForSingleObject(process.Get(), kWaitSlice) == WAIT_TIMEOUT) PumpMessages();
    return true;
}

void PauseMilliseconds(std::uint32_t milliseconds) { PauseUntil(milliseconds); }

}  // namespace vorlisk
