// The telemetry block on the prefix's real hosts file. Every test puts the file back as it found it.
#include <gtest/gtest.h>

#include <optional>

#include "engine/hosts_block.h"
#include "engine/windows/hosts_file.h"
#include "helpers/sleeper_process.h"

namespace vorlisk {
namespace {

using testing::SleeperPath;
using testing::SleeperProcess;

std::optional<std::string> ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The file's identity: a rewrite through a new file beside it gives a new one.
std::optional<ULONGLONG> FileIndex(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    const BOOL ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

enum class Encoding { Ansi, Utf8NoMark, Utf8, Utf16Le, Utf16Be };

// ASCII lines in the encoding, each followed by CR LF; no byte-order mark.
std::string Encode(const std::vector<std::string>& asciiLines, Encoding encoding) {
    std::string out;
    for (const std::string& line : asciiLines) {
        for (char c : line + "\r\n") {
            if (encoding == Encoding::Utf16Be) out += '\0';
            out += c;
            if (encoding == Encoding::Utf16Le) out += '\0';
        }
    }
    return out;
}

std::string ByteOrderMark(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "\xEF\xBB\xBF";
        case Encoding::Utf16Le: return "\xFF\xFE";
        case Encoding::Utf16Be: return "\xFE\xFF";
        default: return "";
    }
}

// "# 中文 comment" (or its ANSI form), its line end not included.
std::string NonAsciiLine(Encoding encoding) {
    switch (encoding) {
        case Encoding::Ansi: return "# \xD6\xD0\xCE\xC4 comment \x81\xFF";  // GBK, and bytes no code page defines
        case Encoding::Utf8NoMark:
        case Encoding::Utf8: return "# \xE4\xB8\xAD\xE6\x96\x87 comment \xFF";  // and an invalid byte
        case Encoding::Utf16Le: return std::string("#\0 \0\x2D\x4E\x87\x65 \0c\0\x00\xD8", 14);  // and a lone surrogate
        case Encoding::Utf16Be: return std::string("\0#\0 \x4E\x2D\x65\x87\0 \0c\xD8\x00", 14);
    }
    return "";
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class HostsFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = HostsFilePath();
        original_ = ReadAll(path_);
        ASSERT_TRUE(original_) << "no hosts file in the prefix";
    }
    void TearDown() override {
        if (original_) {
            EXPECT_TRUE(WriteAll(path_, *original_));
        }
        // None of our new files left behind beside the hosts file. (Wine's own ReplaceFileW leaves an
        // empty rfd*.tmp there when the file it should replace is locked; Windows does not.)
        const std::wstring folder = path_.substr(0, path_.find_last_of(L'\\'));
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder + L"\\vlk*.tmp").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file was left in " << folder.size();
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }

    std::string Read() { return ReadAll(path_).value_or("<missing>"); }
    void Write(const std::string& bytes) { ASSERT_TRUE(WriteAll(path_, bytes)); }
    std::optional<ULONGLONG> Index() { return FileIndex(path_); }

    std::wstring path_;
    std::optional<std::string> original_;
};

TEST_F(HostsFile, PathIsTheSystemFolderDriversEtcHosts) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(HostsFilePath(), std::wstring(system) + L"\\drivers\\etc\\hosts");
}

class HostsFileEncodings : public HostsFile, public ::testing::WithParamInterface<Encoding> {};

TEST_P(HostsFileEncodings, AddThenRemoveKeepsEncodingAndEveryByteOutsideTheBlock) {
    const Encoding encoding = GetParam();
    const std::string bom = ByteOrderMark(encoding);
    const std::string special = NonAsciiLine(encoding);
    const std::string lf = encoding == Encoding::Utf16Le ? std::string("\n\0", 2)
                          : encoding == Encoding::Utf16Be ? std::string("\0\n", 2) : std::string("\n");
    const std::string crlf = Encode({""}, encoding);
    // Mixed line ends before, no line end after the last line.
    const std::string localhost = Encode({"127.0.0.1 localhost"}, encoding);
    const std::string last = Encode({"::1 localhost"}, encoding);
    Write(bom + special + lf + localhost + last.substr(0, last.size() - crlf.size()));

    const auto before = Index();
    ASSERT_TRUE(AddHostsBlock());
    const std::string withBlock = bom + special + crlf + localhost + last + Encode(HostsBlockLines(), encoding);
    EXPECT_EQ(Read(), withBlock);
    EXPECT_NE(Index(), before);

    // A second add neither changes nor rewrites the file.
    const auto afterAdd = Index();
    EXPECT_TRUE(AddHostsBlock());
    EXPECT_EQ(Read(), withBlock);
    EXPECT_EQ(Index(), afterAdd);

    ASSERT_TRUE(RemoveHostsBlock());
    EXPECT_EQ(Read(), bom + special + crlf + localhost + last + Encode({"", "", "", ""}, encoding));

    // Nothing left to remove: not rewritten.
    const auto afterRemove = Index();
    EXPECT_TRUE(RemoveHostsBlock());
    EXPECT_EQ(Index(), afterRemove);
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, HostsFileEncodings,
                         ::testing::Values(Encoding::Ansi, Encoding::Utf8NoMark, Encoding::Utf8, Encoding::Utf16Le,
                                           Encoding::Utf16Be));

const std::string kBegin(kHostsBeginMarker);
const std::string kEnd(kHostsEndMarker);

TEST_F(HostsFile, RemoveFollowsTheFirstMarkersOrLeavesTheFileUntouched) {
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::vector<std::string>> after;  // nullopt: not rewritten
    };
    const Case cases[] = {
        {"two blocks: the first goes", Encode({"a", kBegin, "1", kEnd, "b", kBegin, "2", kEnd}, Encoding::Ansi),
         std::vector<std::string>{"a", "b", kBegin, "2", kEnd}},
        {"markers in other letter case",
         "a\n# [begin] VORLISK - Block Microsoft Telemetry Hosts\nx\n# [END] vorlisk - block microsoft telemetry hosts\nb",
         std::vector<std::string>{"a", "b"}},
        {"end above begin: rewritten with CR LF, nothing deleted", "a\n" + kEnd + "\rx\n" + kBegin + "\ny",
         std::vector<std::string>{"a", kEnd, "x", kBegin, "y"}},
        {"end marker on the first line", kEnd + "\n" + kBegin + "\nx\n" + kEnd + "\n", std::nullopt},
        {"no end marker", "a\n" + kBegin + "\nx\n", std::nullopt},
        {"blank-padded markers", "a\n " + kBegin + "\nx\n" + kEnd + " \n", std::nullopt},
    };
    for (const Case& c : cases) {
        Write(c.file);
        const auto before = Index();
        EXPECT_TRUE(RemoveHostsBlock()) << c.name;
        if (c.after) {
            EXPECT_EQ(Read(), Encode(*c.after, Encoding::Ansi)) << c.name;
            EXPECT_NE(Index(), before) << c.name;
        } else {
            EXPECT_EQ(Read(), c.file) << c.name;
            EXPECT_EQ(Index(), before) << c.name;
        }
    }
}

TEST_F(HostsFile, AddCountsOnlyTheExactBeginMarkerAnywhere) {
    const std::string inComment = "127.0.0.1 localhost\n# note: " + kBegin + " (kept)\n";
    Write(inComment);
    EXPECT_TRUE(AddHostsBlock());
    EXPECT_EQ(Read(), inComment);

    const std::string otherCase = "# [begin] vorlisk - block microsoft telemetry hosts\n";
    Write(otherCase);
    EXPECT_TRUE(AddHostsBlock());
    EXPECT_EQ(Read(), Encode(Concat({"# [begin] vorlisk - block microsoft telemetry hosts"}, HostsBlockLines()), Encoding::Ansi));
}

TEST_F(HostsFile, AFileHeldWithoutWriteSharingStaysAsItWasAndTheFailureIsReported) {
    const std::string withoutBlock = "# held\n127.0.0.1 localhost\n";
    const std::string withBlock = Encode(Concat({"# held"}, HostsBlockLines()), Encoding::Ansi);
    for (const bool adding : {true, false}) {
        const std::string& content = adding ? withoutBlock : withBlock;
        Write(content);
        const auto before = Index();
        {
            SleeperProcess holder(SleeperPath(), L"hold \"" + path_ + L"\"");
            ASSERT_TRUE(holder.Running());
            EXPECT_FALSE(adding ? AddHostsBlock() : RemoveHostsBlock());
            EXPECT_EQ(Read(), content);
            EXPECT_EQ(Index(), before);
            holder.End(0);
        }
        // Released, the same step goes through: the lock was what stopped it.
        EXPECT_TRUE(adding ? AddHostsBlock() : RemoveHostsBlock());
        EXPECT_EQ(Read(), adding ? Encode(Concat({"# held", "127.0.0.1 localhost"}, HostsBlockLines()), Encoding::Ansi)
                                 : Encode({"# held", "", "", "", ""}, Encoding::Ansi));
    }
}

TEST_F(HostsFile, AMissingFileIsNotCreated) {
    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    EXPECT_FALSE(AddHostsBlock());
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(RemoveHostsBlock());
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(HostsFile, ThreeHundredThousandLines) {
    std::vector<std::string> lines;
    std::string file;
    for (int i = 0; i < 300000; ++i) {
        lines.push_back("10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                        std::to_string(i % 256) + " host" + std::to_string(i) + ".example");
        file += lines.back() + "\n";
    }
    Write(file);
    ASSERT_TRUE(AddHostsBlock());
    // Compared whole, not printed: a difference in 9 MB would drown the report.
    EXPECT_TRUE(Read() == Encode(Concat(lines, HostsBlockLines()), Encoding::Ansi));
    ASSERT_TRUE(RemoveHostsBlock());
    EXPECT_TRUE(Read() == Encode(Concat(lines, {"", "", "", ""}), Encoding::Ansi));
}

}  // namespace
}  // namespace vorlisk
