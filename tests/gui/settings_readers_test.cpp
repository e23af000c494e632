// The window reads Settings.ini through GetPrivateProfileStringW; `vorlisk-cli plan --settings`
// reads it with the portable FindProfileValue. Both must see the same selection in every file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/selection_settings.h"
#include "engine/selection_file.h"
#include "engine/text.h"
#include "tests/selection_cases.h"

namespace vorlisk {
namespace {

struct FileCase {
    const char* name;
    const char* text;
};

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

const wchar_t* const kKeys[] = {L"CheckBox1", L"CheckBox2", L"CheckBox3", L"CheckBox4",
                                L"CheckBox5", L"CheckBox6", L"CheckBox7", L"CheckBox8"};

std::wstring TempFile() {
    wchar_t folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vsi", 0, path);
    return path;
}

void Write(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(SettingsReaders, PrivateProfileAndPortableReaderAgree) {
    const std::wstring path = TempFile();
    for (const FileCase& file : kFiles) {
        Write(path, file.text);
        const std::wstring wide(file.text, file.text + std::strlen(file.text));
        for (const wchar_t* key : kKeys) {
            const std::optional<std::wstring> portable = FindProfileValue(wide, kSettingsSection, key);
            const std::string where = std::string(file.name) + ", " + Narrow(key);
            EXPECT_EQ(SettingExistsIn(path, key), portable.has_value()) << where;
            EXPECT_EQ(Narrow(ReadSettingTextIn(path, key)), Narrow(portable.value_or(L""))) << where;
            EXPECT_EQ(ReadSettingIn(path, key), portable && SettingTicks(*portable)) << where;
        }
    }
    DeleteFileW(path.c_str());
}

// The portable reader's own table, put through the platform's functions.
TEST(SettingsReaders, PlatformReadsThePortableTableAlike) {
    const std::wstring path = TempFile();
    for (const SelectionFileCase& c : kSelectionFileCases) {
        Write(path, ToUtf8(c.file));
        EXPECT_EQ(SettingExistsIn(path, c.key), c.expected != nullptr) << c.what;
        EXPECT_EQ(ReadSettingTextIn(path, c.key), c.expected ? c.expected : L"") << c.what;
    }
    DeleteFileW(path.c_str());
}

TEST(SettingsReaders, WrittenKeysAreReadBackAndKeepTheirPlace) {
    const std::wstring path = TempFile();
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
    ReadFile(file, buffer, sizeof buffer - 1, &n, nullptr);
    CloseHandle(file);
    const std::string text(buffer, n);
    EXPECT_LT(text.find("=0"), text.find("CheckBox1")) << text;  // CheckBox2's line stays first
    EXPECT_EQ(text.find("[Settings]"), 0u) << text;
    DeleteFileW(path.c_str());
}

TEST(SettingsReaders, AnUnwritableFileIsAnError) {
    const std::wstring folder = TempFile();
    DeleteFileW(folder.c_str());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));  // a folder where the file should be
    try {
        WriteSettingIn(folder, L"CheckBox1", true);
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + Narrow(folder));
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace vorlisk
