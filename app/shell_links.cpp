#include "app/shell_links.h"

#include <shellapi.h>

#include "engine/windows/processes.h"
#include "engine/windows/system_actions.h"

namespace vorlisk {
namespace {

class RealShell final : public ShellAndPower {
public:
    bool Open(const std::wstring& target) override {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOW));
        return result > 32;
    }
    bool RunAs(HWND owner, const std::wstring& program, const std::wstring& parameters) override {
        return ShellRunAs(owner, program, parameters);
    }
    bool Exit(unsigned flags) override { return ExitWindows(flags); }
};

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

ShellAndPower& RealShellAndPower() {
    static RealShell shell;
    return shell;
}

void ShellOpen(ShellAndPower& shell, const std::wstring& target) {
    try {
        shell.Open(target);
    } catch (...) {
        // A link that cannot be opened is not worth a message.
    }
}

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // truncated: a long path
    }
    const auto end = path.find_last_of(L"\\:");
    return end == std::wstring::npos ? std::wstring{} : path.substr(0, end + 1);
}

void OpenIfFileExists(ShellAndPower& shell, const std::wstring& folder, const std::wstring& fileName) {
    const std::wstring path = folder + fileName;
    if (IsFile(path)) ShellOpen(shell, path);
}

void OpenBesideProgram(ShellAndPower& shell, const std::wstring& fileName) {
    const std::wstring folder = ProgramFolder();
    if (!folder.empty()) OpenIfFileExists(shell, folder, fileName);
}

}  // namespace vorlisk
