// The telemetry block on the prefix's real hosts file. Every test puts the file back as it found it.
#include <gtest/gtest.h>

#include <optional>

#include "engine/hosts/hosts_block.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/hosts_file.h"
#include "helpers/sleeper_process.h"

namespace vorlisk {
namespace {

using testing::SleeperPath;
using testing::SleeperProcess;

// Reads the whole file in 64 KB chunks until ReadFile fails or reads zero bytes. It returns
// nullopt when the file cannot be opened, which happens when it is missing, is a folder, or is
// held open without read sharing. Read and write sharing are granted, so a holder that shares
// reading does not stop it.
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

// Share mode 0 makes the open fail while anyone else holds the file. It reports success only when
// every byte was written in one call.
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
    // Asks for no access rights, only the file's information, and shares everything, so it still
    // works while the sleeper or the code under test holds the file. The tests compare the index
    // before and after a step to tell a step that left the file alone from one that rewrote it
    // through a new file.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    const BOOL ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// Ansi and Utf8NoMark encode ASCII lines identically and carry no mark; they differ only in their
// non-ASCII line.
enum class Encoding { Ansi, Utf8NoMark, Utf8, Utf16Le, Utf16Be };

// ASCII lines in the encoding, each followed by CR LF; no byte-order mark.
std::string Encode(const std::vector<std::string>& asciiLines, Encoding encoding) {
    // Only the UTF-16 encodings widen each byte, which works because the lines are ASCII:
    // Encode({"a"}, Utf16Le) gives "a\0\r\0\n\0", and Utf16Be gives "\0a\0\r\0\n". Encode({""}, e)
    // yields one bare line end in that encoding.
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
        // The UTF-16 strings contain NUL bytes, so their length of 14 is given explicitly; built
        // from a plain C string, they would stop at the first NUL.
        case Encoding::Utf16Le: return std::string("#\0 \0\x2D\x4E\x87\x65 \0c\0\x00\xD8", 14);  // and a lone surrogate
        case Encoding::Utf16Be: return std::string("\0#\0 \x4E\x2D\x65\x87\0 \0c\xD8\x00", 14);
    }
    // Reached only for a value outside the enum.
    return "";
}

// Takes `a` by value so it can append to it and return it without touching the caller's vector;
// the tests use it to build an expected file from its own lines followed by HostsBlockLines().
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// SetUp keeps the real file's bytes and TearDown writes them back, so a test may delete, lock or
// replace the file. If SetUp finds no file, the ASSERT skips the test body, and TearDown restores
// nothing because original_ is empty.
class HostsFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = HostsFilePath();
        original_ = ReadAll(path_);
        ASSERT_TRUE(original_) << "no hosts file in the prefix";
    }
    void TearDown() override {
        // This also recreates the file after a test that deleted it, since CREATE_ALWAYS creates a
        // missing file.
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
        const std::wstring backup = HostsBackupPath();
        EXPECT_EQ(GetFileAttributesW(backup.c_str()), INVALID_FILE_ATTRIBUTES) << "a backup was left";
        DeleteFileW(backup.c_str());  // it would hold up every later rewrite
    }

    // A missing file compares unequal to the expected bytes instead of failing on value().
    std::string Read() { return ReadAll(path_).value_or("<missing>"); }
    // Checked after each case inside a test; TearDown runs the same search only once, at the end.
    bool TemporaryLeft() const {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((path_.substr(0, path_.find_last_of(L'\\')) + L"\\vlk*.tmp").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return false;
        FindClose(search);
        return true;
    }
    // An ASSERT inside this void helper returns only from the helper; the calling test keeps
    // running.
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

// Each encoding runs as its own test, with its own SetUp and TearDown.
class HostsFileEncodings : public HostsFile, public ::testing::WithParamInterface<Encoding> {};

TEST_P(HostsFileEncodings, AddThenRemoveKeepsEncodingAndEveryByteOutsideTheBlock) {
    const Encoding encoding = GetParam();
    const std::string bom = ByteOrderMark(encoding);
    const std::string special = NonAsciiLine(encoding);
    // This is a bare LF in the encoding's unit width. The first line ends with it and the others
    // with CR LF, so the input mixes line ends.
    const std::string lf = encoding == Encoding::Utf16Le ? std::string("\n\0", 2)
                          : encoding == Encoding::Utf16Be ? std::string("\0\n", 2) : std::string("\n");
    const std::string crlf = Encode({""}, encoding);
    // Mixed line ends before, no line end after the last line.
    const std::string localhost = Encode({"127.0.0.1 localhost"}, encoding);
    const std::string last = Encode({"::1 localhost"}, encoding);
    Write(bom + special + lf + localhost + last.substr(0, last.size() - crlf.size()));

    const auto before = Index();
    ASSERT_TRUE(AddHostsBlock());
    // After the add, the bare LF has become CR LF and the last line has gained CR LF before the
    // block lines. The mark and the non-ASCII bytes must come back byte for byte.
    const std::string withBlock = bom + special + crlf + localhost + last + Encode(HostsBlockLines(), encoding);
    EXPECT_EQ(Read(), withBlock);
    // A new index shows the add went through a new file rather than writing in place.
    EXPECT_NE(Index(), before);

    // A second add neither changes nor rewrites the file.
    const auto afterAdd = Index();
    EXPECT_TRUE(AddHostsBlock());
    EXPECT_EQ(Read(), withBlock);
    EXPECT_EQ(Index(), afterAdd);

    ASSERT_TRUE(RemoveHostsBlock());
    // The expected file keeps four empty CR LF lines where the block stood.
    EXPECT_EQ(Read(), bom + special + crlf + localhost + last + Encode({"", "", "", ""}, encoding));

    // Nothing left to remove: not rewritten.
    const auto afterRemove = Index();
    // It still reports success when there is nothing to remove.
    EXPECT_TRUE(RemoveHostsBlock());
    EXPECT_EQ(Index(), afterRemove);
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, HostsFileEncodings,
                         ::testing::Values(Encoding::Ansi, Encoding::Utf8NoMark, Encoding::Utf8, Encoding::Utf16Le,
                                           Encoding::Utf16Be));

// These are string copies of the markers so they can be joined with + and placed in vectors of
// lines.
const std::string kBegin(kHostsBeginMarker);
const std::string kEnd(kHostsEndMarker);

TEST_F(HostsFile, RemoveFollowsTheFirstMarkersOrLeavesTheFileUntouched) {
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::vector<std::string>> after;  // nullopt: not rewritten
    };
    // Only the first block goes: {"a", block 1, "b", block 2} becomes {"a", "b", block 2}. Removal
    // matches markers in any letter case. A lone CR counts as a line end, as the third case shows:
    // "x" stands on its own line afterwards. Markers with blanks around them are not recognised,
    // and neither case with the end marker first in the file nor a missing end marker rewrites
    // anything.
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
        // Every rewritten file is expected in CR LF form, even when the input used bare LF or had
        // no final line end.
        if (c.after) {
            EXPECT_EQ(Read(), Encode(*c.after, Encoding::Ansi)) << c.name;
            EXPECT_NE(Index(), before) << c.name;
        } else {
            EXPECT_EQ(Read(), c.file) << c.name;
            EXPECT_EQ(Index(), before) << c.name;
        }
    }
}

// The exact begin marker counts as present even inside another line, so the add neither changes
// nor rewrites the file.
TEST_F(HostsFile, AddCountsOnlyTheExactBeginMarkerAnywhere) {
    const std::string inComment = "127.0.0.1 localhost\n# note: " + kBegin + " (kept)\n";
    Write(inComment);
    EXPECT_TRUE(AddHostsBlock());
    EXPECT_EQ(Read(), inComment);

    // The marker in other letter case does not count here, unlike in removal, so the block is
    // appended and the LF line gains CR LF.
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
            // The sleeper opens the file for reading with read sharing only; SleeperProcess
            // appends the event name and returns once the file is held.
            SleeperProcess holder(SleeperPath(), L"hold \"" + path_ + L"\"");
            ASSERT_TRUE(holder.Running());
            EXPECT_FALSE(adding ? AddHostsBlock() : RemoveHostsBlock());
            EXPECT_EQ(Read(), content);
            EXPECT_EQ(Index(), before);
            // This ends the holder, closing its handle before the retry below.
            holder.End(0);
        }
        // Released, the same step goes through: the lock was what stopped it.
        EXPECT_TRUE(adding ? AddHostsBlock() : RemoveHostsBlock());
        EXPECT_EQ(Read(), adding ? Encode(Concat({"# held", "127.0.0.1 localhost"}, HostsBlockLines()), Encoding::Ansi)
                                 : Encode({"# held", "", "", "", ""}, Encoding::Ansi));
    }
}

TEST_F(HostsFile, AMissingFileIsNotCreated) {
    // The add must fail and the remove succeed with nothing to do, and neither may create the
    // file; TearDown puts it back.
    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    EXPECT_FALSE(AddHostsBlock());
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(RemoveHostsBlock());
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(HostsFile, AFileThatIsThereButCannotBeReadFailsBothSteps) {
    const std::string withBlock = Encode(Concat({"# unreadable"}, HostsBlockLines()), Encoding::Ansi);
    for (const bool held : {true, false}) {
        const char* name = held ? "held open without sharing" : "a folder in its place";
        Write(withBlock);
        // When not held, the owner is given null, which counts as holding nothing.
        Handle holder(held ? CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                           : nullptr);
        if (held) {
            ASSERT_TRUE(holder) << name;
        } else {
            ASSERT_TRUE(DeleteFileW(path_.c_str()));
            ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
        }
        EXPECT_FALSE(RemoveHostsBlock()) << name;
        EXPECT_FALSE(AddHostsBlock()) << name;
        if (held) {
            // Closing this process's unshared handle lets Read open the file again.
            holder.Reset();
            EXPECT_EQ(Read(), withBlock) << name;
        } else {
            ASSERT_TRUE(RemoveDirectoryW(path_.c_str()));
            Write(withBlock);
        }
        // Readable again, the same undo goes through.
        EXPECT_TRUE(RemoveHostsBlock()) << name;
        EXPECT_EQ(Read(), Encode({"# unreadable", "", "", "", ""}, Encoding::Ansi)) << name;
    }
}

// ReplaceFileW as it leaves the disk for each documented outcome (called with a backup name).
unsigned long Replaces(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
    // Models a successful ReplaceFileW with two moves: the hosts file goes to the backup name,
    // then the new file takes its name. The other functions below model the error outcomes without
    // doing any real replace.
    if (!MoveFileExW(replaced, backup, 0) || !MoveFileExW(replacement, replaced, 0)) return GetLastError();
    return 0;
}
unsigned long CannotRemoveReplaced(const wchar_t*, const wchar_t*, const wchar_t*) {
    return ERROR_UNABLE_TO_REMOVE_REPLACED;  // both keep their names
}
unsigned long CannotMoveReplacement(const wchar_t*, const wchar_t*, const wchar_t*) {
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT;  // with a backup name, both keep their names
}
unsigned long CannotMoveReplacementReplacedGone(const wchar_t* replaced, const wchar_t*, const wchar_t*) {
    DeleteFileW(replaced);  // as documented without a backup name
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}
unsigned long CannotMoveReplacement2(const wchar_t* replaced, const wchar_t*, const wchar_t* backup) {
    MoveFileExW(replaced, backup, 0);  // the replaced file now under the backup name
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}
unsigned long AccessDenied(const wchar_t*, const wchar_t*, const wchar_t*) { return ERROR_ACCESS_DENIED; }
bool MoveRefused(const wchar_t*, const wchar_t*) { return false; }
// Windows refuses to delete a file while a view of it exists, which Wine allows: a file still open
// anywhere (the view's file stays open with it) is refused here as Windows would refuse it.
bool RemoveUnlessHeld(const wchar_t* path) {
    // An unshared open fails while any handle to the file is still open, including the one behind
    // a mapped view, so the delete is refused as Windows would refuse it.
    const HANDLE alone = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (alone == INVALID_HANDLE_VALUE) return false;
    CloseHandle(alone);
    return DeleteFileW(path) != 0;
}

TEST_F(HostsFile, AFailedReplaceLeavesTheOriginalInPlaceAndNothingBesideIt) {
    struct Case {
        const char* name;
        unsigned long (*replace)(const wchar_t*, const wchar_t*, const wchar_t*);
        bool (*move)(const wchar_t*, const wchar_t*);  // nullptr: the real one
        bool tookEffect;
        bool backupKept;  // then the hosts file is gone and the backup holds its original bytes
    };
    // Only the first case takes effect. Only the last leaves a backup: the hosts file sits under
    // the backup name and moving it back is refused. In every other case the original bytes must
    // be back under the hosts name and no backup may remain.
    const Case cases[] = {
        {"replaced", Replaces, nullptr, true, false},
        {"1175, both unchanged", CannotRemoveReplaced, nullptr, false, false},
        {"1176, both unchanged", CannotMoveReplacement, nullptr, false, false},
        {"1176, the hosts file gone", CannotMoveReplacementReplacedGone, nullptr, false, false},
        {"1177, the hosts file under the backup name", CannotMoveReplacement2, nullptr, false, false},
        {"access denied, nothing moved", AccessDenied, nullptr, false, false},
        {"1177, and the backup cannot be moved back", CannotMoveReplacement2, MoveRefused, false, true},
    };
    const std::wstring backup = HostsBackupPath();
    // A small file is read; one of a megabyte or more is seen through a view of it.
    for (const std::size_t lines : {std::size_t{1}, std::size_t{30000}}) {
        // Each line is 39 characters plus CR LF, 41 bytes, so 30000 lines give 1,230,000 bytes,
        // above the 1,048,576 of 1 << 20, while one line gives 41; the ASSERT below checks this.
        const std::string withoutBlock = Encode(std::vector<std::string>(lines, "127.0.0.1 localhost.localdomain.example"), Encoding::Ansi);
        const std::string withBlock = withoutBlock + Encode(HostsBlockLines(), Encoding::Ansi);
        const std::string afterRemove = withoutBlock + Encode({"", "", "", ""}, Encoding::Ansi);
        ASSERT_EQ(withoutBlock.size() >= (std::size_t{1} << 20), lines > 1);
        // On a mismatch it prints both sizes instead of megabytes of content.
        const auto same = [](const std::optional<std::string>& read, const std::string& expected) {
            return read == expected ? ::testing::AssertionSuccess()
                                    : ::testing::AssertionFailure() << (read ? read->size() : 0) << " bytes, not " << expected.size();
        };
        for (const Case& c : cases) {
            // The real operations are kept except for the faked replace, an optional refused move,
            // and a remove that refuses held files.
            ReplaceOperations operations = RealReplaceOperations();
            operations.replace = c.replace;
            if (c.move) operations.move = c.move;
            operations.remove = RemoveUnlessHeld;
            for (const bool adding : {true, false}) {
                const std::string before = adding ? withoutBlock : withBlock;
                const std::string after = adding ? withBlock : afterRemove;
                const std::string where = std::string(c.name) + (adding ? ", adding " : ", removing ") + std::to_string(lines);
                Write(before);
                EXPECT_EQ(adding ? AddHostsBlock(operations) : RemoveHostsBlock(operations), c.tookEffect) << where;
                EXPECT_FALSE(TemporaryLeft()) << where;
                if (c.backupKept) {
                    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES) << where;
                    EXPECT_TRUE(same(ReadAll(backup), before)) << where;
                    // The backup is deleted here so the next case starts without one; the next
                    // Write recreates the hosts file.
                    ASSERT_TRUE(DeleteFileW(backup.c_str()));
                } else {
                    EXPECT_TRUE(same(ReadAll(path_), c.tookEffect ? after : before)) << where;
                    EXPECT_EQ(GetFileAttributesW(backup.c_str()), INVALID_FILE_ATTRIBUTES) << where;
                }
            }
        }
    }
}

// A backup left from before makes the add fail without touching either file.
TEST_F(HostsFile, AKeptBackupIsNeverOverwritten) {
    const std::string hosts = Encode({"127.0.0.1 localhost"}, Encoding::Ansi);
    const std::string kept = Encode({"# the hosts file before a failed step"}, Encoding::Ansi);
    const std::wstring backup = HostsBackupPath();
    Write(hosts);
    ASSERT_TRUE(WriteAll(backup, kept));
    EXPECT_FALSE(AddHostsBlock());
    EXPECT_EQ(Read(), hosts);
    EXPECT_EQ(ReadAll(backup), kept);
    ASSERT_TRUE(DeleteFileW(backup.c_str()));
    // Once somebody has taken it away, the step goes through.
    EXPECT_TRUE(AddHostsBlock());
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
    // As in the small cases, four empty CR LF lines replace the block and every LF has become CR
    // LF.
    EXPECT_TRUE(Read() == Encode(Concat(lines, {"", "", "", ""}), Encoding::Ansi));
}

}  // namespace
}  // namespace vorlisk
