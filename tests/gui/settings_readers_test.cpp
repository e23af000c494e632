// The window reads Settings.ini through GetPrivateProfileStringW (a file with a UTF-8 mark through
// the engine); `vorlisk-cli --settings` reads it with the portable FindProfileValue. Both must see
// the same selection in every file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_ini.h"
#include "engine/base/text.h"
#include "engine/settings/selection_file.h"
#include "tests/selection_cases.h"

namespace vorlisk {
namespace {

// One named Settings.ini text; the name goes into every failure message so the failing file can be
// found.
struct FileCase {
    const char* name;
    const char* text;
};

// Each text is written as plain ASCII bytes with no encoding mark. No expected values are given:
// the first test only demands that the platform reader and FindProfileValue agree, whatever they
// read out of blanks, comments, duplicates, quotes, number forms and out-of-range numbers.
const FileCase kFiles[] = {
    {"plain", "[Settings]\r\nCheckBox1=1\r\nCheckBox2=0\r\n"},
    {"blanks around keys and values", "[Settings]\r\n  CheckBox1  =  1  \r\n\tCheckBox2\t=\t0\t\r\nCheckBox3 = 7\r\n"},
    {"blanks around the section", "  [ Settings ]  \r\nCheckBox1=1\r\n"},
    {"comment lines", "; a comment\r\n[Settings]\r\n;CheckBox1=1\r\nCheckBox2=1\r\n"},
    {"duplicate keys", "[Settings]\r\nCheckBox1=0\r\nCheckBox1=1\r\ncheckbox2=1\r\nCheckBox2=0\r\n"},
    {"quotes", "[Settings]\r\nCheckBox1=\"1\"\r\nCheckBox2='0'\r\nCheckBox3=\"1\r\nCheckBox4=\"\"\r\n"},
    {"numbers", "[Settings]\r\nCheckBox1=2\r\nCheckBox2=-1\r\nCheckBox3=$1F\r\nCheckBox4=0x10\r\nCheckBox5=0X0\r\n"
                "CheckBox6=2147483647\r\nCheckBox7=-2147483648\r\n"},
    {"numbers too large", "[Settings]\r\nCheckBox1=2147483648\r\nCheckBox2=99999999999\r\nCheckBox3=$1FFFFFFFF\r\n"
                          "CheckBox4=0x100000000\r\n"},
    {"no numbers", "[Settings]\r\nCheckBox1=yes\r\nCheckBox2=true\r\nCheckBox3=1a\r\nCheckBox4=$\r\nCheckBox5=0x\r\n"},
    {"empty values", "[Settings]\r\nCheckBox1=\r\nCheckBox2= \r\nCheckBox3\r\n"},
    {"keys and section in other case", "[SETTINGS]\r\ncheckbox1=1\r\nCHECKBOX2=1\r\n"},
    {"other sections", "[Other]\r\nCheckBox1=1\r\n[Settings]\r\nCheckBox2=1\r\n[More]\r\nCheckBox3=1\r\n"},
    {"second Settings section", "[Settings]\r\nCheckBox1=1\r\n[Other]\r\nx=1\r\n[Settings]\r\nCheckBox2=1\r\n"},
    {"no section", "CheckBox1=1\r\n"},
    {"LF line ends", "[Settings]\nCheckBox1=1\nCheckBox2=0\n"},
    {"empty file", ""},
};

// CheckBox8 occurs in no file of kFiles, so every file also tests a key that is absent.
const wchar_t* const kKeys[] = {L"CheckBox1", L"CheckBox2", L"CheckBox3", L"CheckBox4",
                                L"CheckBox5", L"CheckBox6", L"CheckBox7", L"CheckBox8"};

// GetTempFileNameW with a unique number of 0 creates an empty file and returns its name. Callers
// that need a folder, or no file at all, delete it first.
std::wstring TempFile() {
    wchar_t folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vsi", 0, path);
    return path;
}

// CREATE_ALWAYS truncates, so each call replaces all of the previous case's bytes. The text is
// written exactly as given, with nothing added. A failed ASSERT here returns only from Write, not
// from the calling test.
void Write(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The portable reader on the same text is the expected side for every platform read below.
TEST(SettingsReaders, PrivateProfileAndPortableReaderAgree) {
    const std::wstring path = TempFile();
    for (const FileCase& file : kFiles) {
        Write(path, file.text);
        // Widened one char at a time, which keeps every character because all kFiles texts are
        // ASCII.
        const std::wstring wide(file.text, file.text + std::strlen(file.text));
        std::vector<std::wstring> keys;
        std::vector<std::optional<bool>> states;
        for (const wchar_t* key : kKeys) {
            // nullopt here means the key is absent from the [Settings] section as the portable
            // reader sees it.
            const std::optional<std::wstring> portable = FindProfileValue(wide, kSettingsSection, key);
            const std::string where = std::string(file.name) + ", " + ToUtf8(key);
            EXPECT_EQ(SettingExistsIn(path, key), portable.has_value()) << where;
            EXPECT_EQ(ToUtf8(ReadSettingTextIn(path, key)), ToUtf8(portable.value_or(L""))) << where;
            // Ticked only when the key is present and its value passes SettingTicks; an absent key
            // reads false.
            EXPECT_EQ(ReadSettingIn(path, key), portable && SettingTicks(*portable)) << where;
            keys.push_back(key);
            // Three states per key: nullopt for absent, otherwise the ticked or unticked value.
            states.push_back(portable ? std::optional<bool>(SettingTicks(*portable)) : std::nullopt);
        }
        // The batch read must give the same states as the single reads, in the order of the keys
        // asked for.
        EXPECT_EQ(ReadSettingsIn(path, keys), states) << file.name;
    }
    DeleteFileW(path.c_str());
}

// The portable reader's own table, put through the platform's functions.
TEST(SettingsReaders, PlatformReadsThePortableTableAlike) {
    // c.file is wide text, written here as the bytes ToUtf8 gives for it.
    const std::wstring path = TempFile();
    for (const SelectionFileCase& c : kSelectionFileCases) {
        Write(path, ToUtf8(c.file));
        // A null expected value means the key must be absent; otherwise its text must match
        // exactly.
        EXPECT_EQ(SettingExistsIn(path, c.key), c.expected != nullptr) << c.what;
        EXPECT_EQ(ReadSettingTextIn(path, c.key), c.expected ? c.expected : L"") << c.what;
    }
    DeleteFileW(path.c_str());
}

TEST(SettingsReaders, WindowReadsEveryEncodingAsTheTableSays) {
    const std::wstring path = TempFile();
    for (const SelectionEncodingCase& c : kSelectionEncodingCases) {
        // EncodedCaseFile gives the bytes of the case's text in the encoding the case names.
        Write(path, EncodedCaseFile(c));
        EXPECT_EQ(SettingExistsIn(path, c.key), c.expected != nullptr) << c.what;
        EXPECT_EQ(ReadSettingTextIn(path, c.key), c.expected ? c.expected : L"") << c.what;
        EXPECT_EQ(ReadSettingIn(path, c.key), c.expected && SettingTicks(c.expected)) << c.what;
        const std::optional<bool> state = c.expected ? std::optional<bool>(SettingTicks(c.expected)) : std::nullopt;
        // CheckBox999 must come back nullopt in second place, so an absent key asked for beside a
        // present one still gets its own answer.
        EXPECT_EQ(ReadSettingsIn(path, {c.key, L"CheckBox999"}), (std::vector<std::optional<bool>>{state, std::nullopt}))
            << c.what;
    }
    // A file no reader can read: the window silently keeps the defaults.
    Write(path, "\xEF\xBB\xBF[Settings]\r\nCheckBox1=1\r\nName=\xC0\xAF\r\n");
    // The undecodable bytes on the last line make the whole file unreadable, so even CheckBox1 on
    // the line before them is not found.
    EXPECT_FALSE(SettingExistsIn(path, L"CheckBox1"));
    EXPECT_TRUE(SettingKeysIn(path).empty());
    EXPECT_EQ(ReadSettingsIn(path, {L"CheckBox1"}), std::vector<std::optional<bool>>{std::nullopt});
    DeleteFileW(path.c_str());
}

// A folder of its own, to see that a rewrite leaves nothing else behind.
class SettingsFolder {
public:
    // TempFile leaves a file under the unique name; it is deleted so the same name can become the
    // folder.
    SettingsFolder() {
        folder_ = TempFile();
        DeleteFileW(folder_.c_str());
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    // Only plain files are deleted, and RemoveDirectoryW fails on a folder that still holds
    // anything, such as a subfolder.
    ~SettingsFolder() {
        for (const std::wstring& name : Files()) DeleteFileW((folder_ + L"\\" + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    std::wstring Path() const { return folder_ + L"\\Settings.ini"; }
    // Directory entries, "." and ".." among them, are skipped, so an empty folder gives an empty
    // list. A folder that cannot be searched also gives an empty list.
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }

private:
    std::wstring folder_;
};

// A single read of at most 4096 bytes, cut down to the count actually read; the files in these
// tests are far smaller.
std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(4096, '\0');
    DWORD n = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(file);
    bytes.resize(n);
    return bytes;
}

// CheckBox34 exists in [Settings], CheckBox121 exists there in other case, and CheckBox5 exists
// only in [Other], so one save covers a rewrite, a case match and an added key.
const std::vector<std::pair<std::wstring, bool>> kSaved{{L"CheckBox121", true}, {L"CheckBox34", false}, {L"CheckBox5", true}};

TEST(SettingsReaders, WindowRewritesAUtf8FileWholeKeepingItsMarkAndPlaces) {
    SettingsFolder folder;
    Write(folder.Path(), "\xEF\xBB\xBF[Settings]\r\nCheckBox34=1\r\ncheckbox121 = 0\r\n; 注释\r\n\r\n[Other]\r\nCheckBox5=0\r\n");
    WriteSettingsIn(folder.Path(), kSaved);
    WriteSettingIn(folder.Path(), L"CheckBox6", false);
    // Traced: CheckBox34 changes in place; "checkbox121 = 0" keeps its own case but loses its
    // blanks; CheckBox5 and then CheckBox6 go after the comment, before the blank line that ends
    // the section. [Other] and the mark stay untouched.
    EXPECT_EQ(ReadBytes(folder.Path()),
              "\xEF\xBB\xBF[Settings]\r\nCheckBox34=0\r\ncheckbox121=1\r\n; 注释\r\nCheckBox5=1\r\nCheckBox6=0\r\n\r\n"
              "[Other]\r\nCheckBox5=0\r\n");
    // Reads the [Settings] CheckBox5 that was just added, not the one left in [Other].
    EXPECT_TRUE(ReadSettingIn(folder.Path(), L"CheckBox5"));
    // The rewrite must leave no temporary or backup file beside Settings.ini.
    EXPECT_EQ(folder.Files(), std::vector<std::wstring>{L"Settings.ini"});
}

// The platform keeps a UTF-16LE file UTF-16LE; the command line then reads what the window saved.
TEST(SettingsReaders, WindowSavesAUtf16FileThatTheCommandLineReads) {
    SettingsFolder folder;
    Write(folder.Path(), EncodedCaseFile({"", CaseEncoding::Utf16LeMark, kScriptFile, L"", nullptr}));
    WriteSettingsIn(folder.Path(), kSaved);
    // DecodeSettingsFile is the command line's reader; an empty error means it decoded the saved
    // bytes.
    const DecodedSettings saved = DecodeSettingsFile(ReadBytes(folder.Path()));
    ASSERT_EQ(saved.error, "");
    EXPECT_EQ(saved.encoding, SettingsEncoding::Utf16Le);
    for (const auto& [key, ticked] : kSaved) {
        // Each saved value must be exactly "1" or "0".
        EXPECT_EQ(FindProfileValue(saved.text, kSettingsSection, key), ticked ? L"1" : L"0") << ToUtf8(key);
        EXPECT_EQ(ReadSettingIn(folder.Path(), key), ticked) << ToUtf8(key);
    }
}

TEST(SettingsReaders, AFailedUtf8RewriteIsTheUsualErrorAndChangesNothing) {
    SettingsFolder folder;
    const std::string before = "\xEF\xBB\xBF[Settings]\r\nCheckBox34=1\r\n";
    Write(folder.Path(), before);
    // Held open without delete sharing: the new file cannot take its place.
    HANDLE holder = CreateFileW(folder.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The save must throw SettingsWriteError rather than return.
    try {
        WriteSettingsIn(folder.Path(), kSaved);
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + ToUtf8(folder.Path()));
    }
    // Closed before reading back, so ReadBytes can open the file.
    CloseHandle(holder);
    // The failed save leaves the file byte for byte as it was and no stray file beside it.
    EXPECT_EQ(ReadBytes(folder.Path()), before);
    EXPECT_EQ(folder.Files(), std::vector<std::wstring>{L"Settings.ini"});
}

TEST(SettingsReaders, WrittenKeysAreReadBackAndKeepTheirPlace) {
    const std::wstring path = TempFile();
    // The file starts absent, so the first write creates it with the [Settings] header at its very
    // start.
    DeleteFileW(path.c_str());
    WriteSettingIn(path, L"CheckBox2", true);
    WriteSettingIn(path, L"CheckBox1", false);
    WriteSettingIn(path, L"checkbox2", false);  // an existing key, in other case: rewritten in place
    EXPECT_TRUE(SettingExistsIn(path, L"CheckBox2"));
    EXPECT_FALSE(ReadSettingIn(path, L"CheckBox2"));
    EXPECT_FALSE(SettingExistsIn(path, L"CheckBox3"));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[256] = {};
    DWORD n = 0;
    // At most 255 bytes, so the buffer keeps a terminating zero.
    ReadFile(file, buffer, sizeof buffer - 1, &n, nullptr);
    CloseHandle(file);
    const std::string text(buffer, n);
    // After the rewrite the file reads CheckBox2=0 and then CheckBox1=0. The first "=0" is
    // therefore CheckBox2's and lies before "CheckBox1". Had CheckBox2 been moved to the end, the
    // first "=0" would be CheckBox1's, after that name.
    EXPECT_LT(text.find("=0"), text.find("CheckBox1")) << text;  // CheckBox2's line stays first
    EXPECT_EQ(text.find("[Settings]"), 0u) << text;
    DeleteFileW(path.c_str());
}

TEST(SettingsReaders, AnUnwritableFileIsAnError) {
    const std::wstring folder = TempFile();
    DeleteFileW(folder.c_str());
    // The write must fail because the path names a folder, and the error text must name that path.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));  // a folder where the file should be
    try {
        WriteSettingIn(folder, L"CheckBox1", true);
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + ToUtf8(folder));
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace vorlisk
