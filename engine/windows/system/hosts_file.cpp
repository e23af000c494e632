#include "engine/windows/system/hosts_file.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/hosts/hosts_block.h"
#include "engine/windows/base/file_bytes.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/system_facts.h"

namespace vorlisk {

namespace {

constexpr wchar_t kBackupSuffix[] = L".vorlisk-backup";

bool NotThere(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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

bool WriteNewFile(const std::wstring& path, std::string_view bytes) {
    const Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
}

unsigned long RealReplace(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
    if (ReplaceFileW(replaced, replacement, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return 0;
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

bool RealMove(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH) != 0; }

bool RealRemove(const wchar_t* path) {
    if (DeleteFileW(path)) return true;
    // A backup, or a replacement that a failed replace left behind, carries the hosts file's
    // attributes, read-only included: cleared only then, not on every step.
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path) != 0;
}

// Never leaves the file half-written or lost: the new bytes go to a file beside it, which then takes
// its place in one step (keeping the original's attributes and security), the original becoming the
// backup. If the replace fails, the original is put back from wherever the replace left it before
// anything is deleted; the backup goes only once the hosts file holds its new or its original bytes,
// and only after the view of the original has ended. Large pieces are written straight from that
// view, small ones gathered first: no copy of the whole file is made.
class ReplacingFile final : public ByteSink {
public:
    ReplacingFile(std::wstring path, FileView& original, const ReplaceOperations& operations)
        : path_(std::move(path)), backup_(path_ + kBackupSuffix), original_(original), operations_(operations) {}
    ~ReplacingFile() {
        file_.Reset();
        if (created_ && !replaced_) operations_.remove(temporary_.c_str());
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Open(std::size_t) override {
        const std::size_t slash = path_.find_last_of(L"\\/");
        const std::wstring folder = slash == std::wstring::npos ? L"." : path_.substr(0, slash);
        // Named as GetTempFileNameW names them, but created and opened in one call, never an
        // existing file: "vlk", four hex digits, ".tmp", the first name not taken.
        LARGE_INTEGER now = {};
        QueryPerformanceCounter(&now);
        const unsigned first = static_cast<unsigned>(now.QuadPart) ^ GetCurrentProcessId();
        for (unsigned attempt = 0; attempt < 0x10000 && !file_; ++attempt) {
            wchar_t name[16];
            swprintf(name, std::size(name), L"\\vlk%04X.tmp", (first + attempt) & 0xFFFF);
            temporary_ = folder + name;
            file_.Reset(CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_ && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        created_ = ok_ = static_cast<bool>(file_);
        pending_.reserve(kGather);
    }

    void Append(std::string_view bytes) override {
        if (!ok_) return;
        if (pending_.size() + bytes.size() <= kGather) {
            pending_ += bytes;
            return;
        }
        ok_ = WriteAll(file_.Get(), pending_) && WriteAll(file_.Get(), bytes);
        pending_.clear();
    }

    // Puts the new file in place of the old one.
    bool Commit() {
        if (!ok_ || !WriteAll(file_.Get(), pending_) || !FlushFileBuffers(file_.Get())) return false;
        file_.Reset();
        // A backup kept by an earlier failed step may be the only copy of that hosts file.
        if (!NotThere(backup_)) return false;
        if (operations_.replace(path_.c_str(), temporary_.c_str(), backup_.c_str()) == 0) {
            replaced_ = true;
            original_.Release();
            operations_.remove(backup_.c_str());
            return true;
        }
        if (PutOriginalBack() && !NotThere(backup_)) operations_.remove(backup_.c_str());
        return false;
    }

private:
    static constexpr std::size_t kGather = 1 << 16;

    // After a failed replace, the original is where the replace left it: in place, or renamed to the
    // backup. Failing both, its bytes are written anew (without the original's security). Its bytes
    // are copied and the view ended first: a file that the replace marked for deletion goes only
    // once nothing holds it open, and must be seen gone before it is put back.
    bool PutOriginalBack() {
        const std::string original(original_.Bytes());
        original_.Release();
        if (NotThere(path_)) {
            if (!NotThere(backup_)) operations_.move(backup_.c_str(), path_.c_str());
            else WriteNewFile(path_, original);
        }
        DWORD error = 0;
        return ReadWholeFile(path_, error) == original;
    }

    std::wstring path_, backup_;
    FileView& original_;
    const ReplaceOperations& operations_;
    std::wstring temporary_;
    bool created_ = false, ok_ = false, replaced_ = false;
    Handle file_;
    std::string pending_;
};

}  // namespace

std::wstring HostsBackupPath() { return HostsFilePath() + kBackupSuffix; }

const ReplaceOperations& RealReplaceOperations() {
    static const ReplaceOperations real{RealReplace, RealMove, RealRemove};
    return real;
}

bool AddHostsBlock() { return AddHostsBlock(RealReplaceOperations()); }

bool RemoveHostsBlock() { return RemoveHostsBlock(RealReplaceOperations()); }

bool AddHostsBlock(const ReplaceOperations& operations) {
    try {
        DWORD error = 0;
        FileView original(HostsFilePath(), error);
        if (!original) return false;
        ReplacingFile file(HostsFilePath(), original, operations);
        if (!AddHostsBlockToFile(original.Bytes(), file)) return true;  // the block is there already
        return file.Commit();
    } catch (...) {
        return false;
    }
}

bool RemoveHostsBlock(const ReplaceOperations& operations) {
    try {
        DWORD error = 0;
        FileView original(HostsFilePath(), error);
        // A file that is not there holds no block; one that is there but cannot be read may.
        if (!original) return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        ReplacingFile file(HostsFilePath(), original, operations);
        if (!RemoveHostsBlockFromFile(original.Bytes(), file)) return true;
        return file.Commit();
    } catch (...) {
        return false;
    }
}

bool ReplaceHostsFile(std::string_view bytes) { return ReplaceHostsFile(bytes, RealReplaceOperations()); }

bool ReplaceHostsFile(std::string_view bytes, const ReplaceOperations& operations) {
    try {
        DWORD error = 0;
        FileView original(HostsFilePath(), error);
        // No file to replace: a new one, never over one that appeared meanwhile.
        if (!original) return (error == ERROR_FILE_NOT_FOUND) && WriteNewFile(HostsFilePath(), bytes);
        ReplacingFile file(HostsFilePath(), original, operations);
        file.Open(bytes.size());
        file.Append(bytes);
        return file.Commit();
    } catch (...) {
        return false;
    }
}

}  // namespace vorlisk
