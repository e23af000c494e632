/*
 * Reads a whole file into a string through one handle and lists a folder's plain files with
 * FindFirstFileExW. The reader reports its failure reason through an out-parameter and returns
 * nothing; the lister returns what it found, which may be nothing.
 */
#include "engine/windows/file_bytes.h"

#include "engine/windows/handle.h"

namespace vorlisk {

std::optional<std::string> ReadWholeFile(const std::wstring& path, DWORD& error) {
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    const auto fail = [&error](DWORD reason) -> std::optional<std::string> {
        error = reason;
        return std::nullopt;
    };
    if (!file) return fail(GetLastError());
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return fail(GetLastError());
    // Anything over 0x7FFFFFFF bytes is refused with ERROR_FILE_TOO_LARGE, which keeps every
    // ReadFile request within a DWORD.
    if (size.QuadPart > 0x7FFFFFFF) return fail(ERROR_FILE_TOO_LARGE);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    // ReadFile may deliver less than requested, so reading resumes at `done` until the reported
    // size is reached.
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr))
            return fail(GetLastError());
        if (read == 0) break;  // shorter than reported: keep what is there
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // FindExInfoBasic leaves out the short 8.3 names. Entries marked as directories, "." and ".."
    // among them, are dropped below.
    const FindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, 0));
    if (!find) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(find.Get(), &found));
    return names;
}

}  // namespace vorlisk
