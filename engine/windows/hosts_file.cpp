#include "engine/windows/hosts_file.h"

#include <windows.h>

#include <optional>

#include "engine/hosts_block.h"
#include "engine/windows/system_actions.h"

namespace vorlisk {

namespace {

// A kernel handle closed when it goes out of scope. (Not commands.h's: that header brings in
// engine/tweak.h, whose step builders share these functions' names.)
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (*this) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// The whole file, opened so that others may read it but not write it meanwhile.
std::optional<std::string> ReadWholeFile(const std::wstring& path) {
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr))
            return std::nullopt;
        if (read == 0) break;  // shorter than reported: keep what is there
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return FlushFileBuffers(file) != FALSE;
}

// Never leaves the file half-written: the new bytes go to a file beside it, which then takes its
// place in one step (keeping the original's attributes and security). On any failure the original
// stays as it was and the new file is removed.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    wchar_t temporary[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"vlk", 0, temporary) == 0) return false;
    bool written = false;
    {
        const Handle file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        written = file && WriteAll(file.Get(), bytes);
    }
    if (written && ReplaceFileW(path.c_str(), temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    DeleteFileW(temporary);
    return false;
}

}  // namespace

inline namespace hosts_file {

std::wstring HostsFilePath() { return GetSystemDir() + L"\\drivers\\etc\\hosts"; }

bool AddHostsBlock() {
    try {
        const std::optional<std::string> bytes = ReadWholeFile(HostsFilePath());
        if (!bytes) return false;
        const std::optional<std::string> updated = AddHostsBlockToFile(*bytes);
        if (!updated) return true;  // the block is there already
        return ReplaceFileContents(HostsFilePath(), *updated);
    } catch (...) {
        return false;
    }
}

bool RemoveHostsBlock() {
    try {
        const std::optional<std::string> bytes = ReadWholeFile(HostsFilePath());
        if (!bytes) return true;  // nothing to take out of a file that cannot be read
        const std::optional<std::string> updated = RemoveHostsBlockFromFile(*bytes);
        if (!updated) return true;
        return ReplaceFileContents(HostsFilePath(), *updated);
    } catch (...) {
        return false;
    }
}

}  // namespace hosts_file
}  // namespace vorlisk
