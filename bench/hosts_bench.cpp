// Times AddHostsBlock followed by RemoveHostsBlock, the product's own functions on the system's
// real hosts file, against the floor: reading that file once and writing it once through the file
// API (CreateFile/ReadFile into memory, then a file beside it written with WriteFile, flushed, and
// put in place with ReplaceFile). The product writes the same way; it reads a file of a megabyte or
// more through a view of it instead (FileView), which the floor keeps to ReadFile on purpose: it is
// the plain read and write that the operations are held against. The hosts file is restored at the
// end.
//
//   hosts_bench RUNS LINES [LINES ...]
//
// Prints per size: "size LINES BYTES FLOOR_MS OPS_MS TEXT_MS" (medians of RUNS, taken in turn), where
// TEXT_MS is the part of OPS_MS spent in the portable text functions (AddHostsBlockToFile on the file,
// RemoveHostsBlockFromFile on the file with the block), timed on the bytes in memory and handing the
// new bytes to a sink that only counts them, as the product hands them to the file it writes.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/clock.h"
#include "engine/hosts/hosts_block.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/hosts_file.h"

namespace {

std::optional<std::string> ReadWhole(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size = {};
    std::optional<std::string> bytes;
    if (GetFileSizeEx(file, &size)) {
        std::string buffer(static_cast<std::size_t>(size.QuadPart), '\0');
        std::size_t done = 0;
        DWORD read = 0;
        while (done < buffer.size() &&
               ReadFile(file, buffer.data() + done, static_cast<DWORD>(buffer.size() - done), &read, nullptr) && read)
            done += read;
        buffer.resize(done);
        bytes = std::move(buffer);
    }
    CloseHandle(file);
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

// As the product writes the hosts file: a file beside it, flushed, then swapped in.
bool ReplaceWhole(const std::wstring& path, const std::string& bytes) {
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    wchar_t temporary[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"vlb", 0, temporary) == 0) return false;
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = file != INVALID_HANDLE_VALUE && WriteAll(file, bytes);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    ok = ok && ReplaceFileW(path.c_str(), temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!ok) DeleteFileW(temporary);
    return ok;
}

// A plain write, untimed: puts the test file in place before each measurement.
bool Put(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// A hosts file of that many lines, about 40 bytes each, CR LF, a comment every hundred lines.
std::string HostsText(long lines) {
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 41);
    char line[96];
    for (long i = 0; i < lines; ++i) {
        if (i % 100 == 0)
            std::snprintf(line, sizeof line, "# section %07ld of the local name table...\r\n", i / 100);
        else
            std::snprintf(line, sizeof line, "10.%ld.%ld.%ld host%07ld.example.test\r\n", (i >> 16) & 255,
                          (i >> 8) & 255, i & 255, i);
        text += line;
    }
    return text;
}

// Counts the new bytes instead of keeping them.
class CountingSink final : public vorlisk::ByteSink {
public:
    void Open(std::size_t) override {}
    void Append(std::string_view bytes) override { size += bytes.size(); }

    std::size_t size = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Fail(const char* what, long lines) {
    std::fprintf(stderr, "hosts_bench: %s (%ld lines)\n", what, lines);
    return false;
}

bool MeasureSize(const std::wstring& path, int runs, long lines) {
    const std::string original = HostsText(lines);
    std::vector<double> floor, ops, text;
    for (int run = 0; run < runs; ++run) {
        if (!Put(path, original)) return Fail("cannot write the hosts file", lines);
        double start = Milliseconds();
        const std::optional<std::string> bytes = ReadWhole(path);
        if (!bytes || !ReplaceWhole(path, *bytes)) return Fail("floor: read or write failed", lines);
        floor.push_back(Milliseconds() - start);

        if (!Put(path, original)) return Fail("cannot write the hosts file", lines);
        start = Milliseconds();
        const bool added = vorlisk::AddHostsBlock();
        const bool removed = vorlisk::RemoveHostsBlock();
        ops.push_back(Milliseconds() - start);
        // The work must have been done: the lines of before, four empty lines, no block.
        const std::optional<std::string> after = ReadWhole(path);
        if (!added || !removed || !after || *after != original + "\r\n\r\n\r\n\r\n")
            return Fail("AddHostsBlock/RemoveHostsBlock did not leave the expected file", lines);

        const std::optional<std::string> withBlock = vorlisk::AddHostsBlockToFile(original);
        CountingSink withBlockOut, withoutOut;
        start = Milliseconds();
        const bool textAdded = vorlisk::AddHostsBlockToFile(original, withBlockOut);
        const bool textRemoved = withBlock && vorlisk::RemoveHostsBlockFromFile(*withBlock, withoutOut);
        text.push_back(Milliseconds() - start);
        if (!textAdded || !textRemoved || withoutOut.size != original.size() + 8)
            return Fail("text functions: unexpected result", lines);
    }
    std::printf("size %ld %zu %.3f %.3f %.3f\n", lines, original.size(), Median(floor), Median(ops), Median(text));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hosts_bench RUNS LINES [LINES ...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::wstring path = vorlisk::HostsFilePath();
    const std::optional<std::string> saved = ReadWhole(path);
    if (!saved) {
        std::fprintf(stderr, "hosts_bench: cannot read %ls\n", path.c_str());
        return 1;
    }
    bool ok = true;
    for (int i = 2; i < argc && ok; ++i) ok = MeasureSize(path, runs, std::atol(argv[i]));
    if (!Put(path, *saved)) {
        std::fprintf(stderr, "hosts_bench: could not restore %ls\n", path.c_str());
        return 1;
    }
    return ok ? 0 : 1;
}
