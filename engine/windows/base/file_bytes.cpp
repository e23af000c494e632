#include "engine/windows/base/file_bytes.h"

#include "engine/windows/base/handle.h"

namespace vorlisk {

namespace {

// The whole file from the start: false when it could not be read.
bool ReadAllOf(HANDLE file, std::string& bytes, DWORD& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
            error = GetLastError();
            return false;
        }
        if (read == 0) break;  // shorter than reported: keep what is there
        done += read;
    }
    bytes.resize(done);
    return true;
}

// The size of an open file that is read whole, or nullopt with the reason in `error` (the file did
// not open, its size could not be had, or it is too large to hold).
std::optional<std::size_t> WholeSize(const Handle& file, DWORD& error) {
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.Get(), &size)) {
        error = GetLastError();
        return std::nullopt;
    }
    if (size.QuadPart > 0x7FFFFFFF) {
        error = ERROR_FILE_TOO_LARGE;
        return std::nullopt;
    }
    return static_cast<std::size_t>(size.QuadPart);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::wstring& path, DWORD& error, DWORD share) {
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return ReadWholeFile(file, error);
}

std::optional<std::string> ReadWholeFile(const Handle& file, DWORD& error) {
    const std::optional<std::size_t> size = WholeSize(file, error);
    if (!size) return std::nullopt;
    std::string bytes(*size, '\0');
    if (!ReadAllOf(file.Get(), bytes, error)) return std::nullopt;
    return bytes;
}

FileView::FileView(const std::wstring& path, DWORD& error) {
    file_.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::optional<std::size_t> size = WholeSize(file_, error);
    if (size && *size < kViewedFrom) {
        copy_.resize(*size);
        open_ = ReadAllOf(file_.Get(), copy_, error);
    } else if (size) {
        mapping_.Reset(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (mapping_) view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 0));
        if (!view_) error = GetLastError();
        size_ = *size;
        open_ = static_cast<bool>(view_);
    }
    if (!open_) Release();
}

void FileView::Release() {
    view_.Reset();
    mapping_.Reset();
    file_.Reset();
    size_ = 0;
    copy_ = {};
}

std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const FindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, 0));
    if (!find) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(find.Get(), &found));
    return names;
}

}  // namespace vorlisk
