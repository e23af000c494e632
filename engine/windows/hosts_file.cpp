#include "engine/windows/hosts_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/hosts_block.h"
#include "engine/windows/handle.h"
#include "engine/windows/system_actions.h"

namespace vorlisk {

namespace {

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

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 0x40000000));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Never leaves the file half-written: the new bytes go to a file beside it, which then takes its
// place in one step (keeping the original's attributes and security). On any failure the original
// stays as it was and the new file is removed. Large pieces are written straight from the bytes
// read, small ones gathered first: no copy of the whole file is made.
class ReplacingFile final : public ByteSink {
public:
    explicit ReplacingFile(std::wstring path) : path_(std::move(path)) {}
    ~ReplacingFile() {
        file_.reset();
        if (created_ && !replaced_) DeleteFileW(temporary_);
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Open(std::size_t) override {
        const std::size_t slash = path_.find_last_of(L"\\/");
        const std::wstring folder = slash == std::wstring::npos ? L"." : path_.substr(0, slash);
        if (GetTempFileNameW(folder.c_str(), L"vlk", 0, temporary_) == 0) return;
        created_ = true;
        file_.emplace(CreateFileW(temporary_, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ok_ = static_cast<bool>(*file_);
        pending_.reserve(kGather);
    }

    void Append(std::string_view bytes) override {
        if (!ok_) return;
        if (pending_.size() + bytes.size() <= kGather) {
            pending_ += bytes;
            return;
        }
        ok_ = WriteAll(file_->Get(), pending_) && WriteAll(file_->Get(), bytes);
        pending_.clear();
    }

    // Puts the new file in place of the old one.
    bool Commit() {
        if (!ok_ || !WriteAll(file_->Get(), pending_) || !FlushFileBuffers(file_->Get())) return false;
        file_.reset();
        replaced_ = ReplaceFileW(path_.c_str(), temporary_, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        return replaced_;
    }

private:
    static constexpr std::size_t kGather = 1 << 16;

    std::wstring path_;
    wchar_t temporary_[MAX_PATH + 1] = {};
    bool created_ = false, ok_ = false, replaced_ = false;
    std::optional<Handle> file_;
    std::string pending_;
};

}  // namespace

inline namespace hosts_file {

std::wstring HostsFilePath() { return GetSystemDir() + L"\\drivers\\etc\\hosts"; }

bool AddHostsBlock() {
    try {
        const std::optional<std::string> bytes = ReadWholeFile(HostsFilePath());
        if (!bytes) return false;
        ReplacingFile file(HostsFilePath());
        if (!AddHostsBlockToFile(*bytes, file)) return true;  // the block is there already
        return file.Commit();
    } catch (...) {
        return false;
    }
}

bool RemoveHostsBlock() {
    try {
        const std::optional<std::string> bytes = ReadWholeFile(HostsFilePath());
        if (!bytes) return true;  // nothing to take out of a file that cannot be read
        ReplacingFile file(HostsFilePath());
        if (!RemoveHostsBlockFromFile(*bytes, file)) return true;
        return file.Commit();
    } catch (...) {
        return false;
    }
}

}  // namespace hosts_file
}  // namespace vorlisk
