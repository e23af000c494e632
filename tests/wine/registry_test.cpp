// The registry actions against Wine's real registry, below a key of the test's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/system.h"
#include "engine/windows/base/registry_keys.h"
#include "engine/windows/system/registry.h"
#include "engine/windows/system/windows_system.h"

namespace vorlisk {
namespace {

// The leading backslash matches the form the engine takes. The raw API helpers below drop it with
// substr(1).
const std::wstring kBase = L"\\Software\\VorliskWineTest";

struct Value {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// present stays false when the key or the value is missing. The size is queried first, and the
// data is read only after that.
Value Read(HKEY root, const std::wstring& path, const std::wstring& name) {
    Value v;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.substr(1).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.present = true;
        v.data.resize(size);
        RegQueryValueExW(key, name.c_str(), nullptr, &v.type, v.data.data(), &size);
        v.data.resize(size);
    }
    RegCloseKey(key);
    return v;
}

// The key is only opened, never created, so asking cannot change the outcome of a later check.
bool Exists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.substr(1).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class RegistryTest : public ::testing::Test {
protected:
    // Deleting the test tree in both roots before and after each test means an aborted earlier run
    // cannot leave keys that change a result.
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kBase.substr(1).c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBase.substr(1).c_str());
    }
    void TearDown() override { SetUp(); }
    std::unique_ptr<System> system = MakeWindowsSystem();
};

// The assertion proves the First level is missing, so SetDword itself must create both First and
// Second, in each of the two roots.
TEST_F(RegistryTest, SetDwordCreatesEveryMissingLevelThenTheValue) {
    for (RegistryRoot root : {RegistryRoot::HKCU, RegistryRoot::HKLM}) {
        const HKEY rootKey = RootKey(root);
        const std::wstring path = kBase + L"\\First\\Second";
        ASSERT_FALSE(Exists(rootKey, kBase + L"\\First"));
        EXPECT_TRUE(system->SetDword(root, path, L"Level", 7));
        const Value v = Read(rootKey, path, L"Level");
        ASSERT_TRUE(v.present);
        EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(v.data, (std::vector<BYTE>{7, 0, 0, 0}));
    }
}

// SetDword takes a signed 32-bit value and stores its bits in little-endian order. 0x12345678
// becomes 78 56 34 12, and -1 becomes four 0xFF bytes. Each case overwrites the same value.
TEST_F(RegistryTest, SetDwordStoresTheFourLittleEndianBytes) {
    struct Case {
        std::int32_t value;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {1, 0, 0, 0}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {INT32_MIN, {0, 0, 0, 0x80}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(system->SetDword(RegistryRoot::HKCU, kBase, L"Number", c.value));
        const Value v = Read(HKEY_CURRENT_USER, kBase, L"Number");
        EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD)) << c.value;
        EXPECT_EQ(v.data, c.bytes) << c.value;
    }
}

// Each 16-bit character is stored as its low byte then its high byte, followed by two zero bytes.
// For example, "Off" becomes 4F 00 66 00 66 00 00 00.
std::vector<BYTE> Utf16WithNull(const std::wstring& text) {
    std::vector<BYTE> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST_F(RegistryTest, SetStringStoresTheTextWithOneTerminatingNull) {
    struct Case {
        std::wstring name, text;
    };
    const Case cases[] = {
        {L"Plain", L"Off"},
        {L"Empty", L""},                    // one null character, two bytes
        {L"", L"the default value"},        // the empty name is the key's default value
        {L"Chinese", L"\u5b8c\u5168\u5378\u8f7d"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(system->SetString(RegistryRoot::HKCU, kBase + L"\\Strings", c.name, c.text));
        const Value v = Read(HKEY_CURRENT_USER, kBase + L"\\Strings", c.name);
        // Only the name's length is printed, because one of the names is empty.
        ASSERT_TRUE(v.present) << c.name.size();
        EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(v.data, Utf16WithNull(c.text));
    }
    // The default value is the one RegQueryValue (no name) reads.
    wchar_t buffer[64] = {};
    // RegQueryValueW takes the buffer size in bytes: 64 characters give 128.
    LONG size = sizeof buffer;
    ASSERT_EQ(RegQueryValueW(HKEY_CURRENT_USER, (kBase.substr(1) + L"\\Strings").c_str(), buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, L"the default value");
}

TEST_F(RegistryTest, PathsWorkWithOrWithoutTheLeadingBackslash) {
    EXPECT_TRUE(system->SetDword(RegistryRoot::HKCU, kBase + L"\\Lead", L"A", 1));
    EXPECT_TRUE(system->SetDword(RegistryRoot::HKCU, kBase.substr(1) + L"\\Lead", L"B", 2));
    EXPECT_TRUE(Read(HKEY_CURRENT_USER, kBase + L"\\Lead", L"A").present);
    EXPECT_TRUE(Read(HKEY_CURRENT_USER, kBase + L"\\Lead", L"B").present);
}

// Both setters must throw an ActionError whose message quotes the refused name. The key is created
// before the write is refused, so it remains afterwards.
TEST_F(RegistryTest, AValueTheSystemRefusesRaisesFailedToSetData) {
    // Value names are limited to 16383 characters: the key opens, the write is refused.
    const std::wstring tooLong(17000, L'\u540d');
    for (bool dword : {true, false}) {
        try {
            if (dword) system->SetDword(RegistryRoot::HKCU, kBase + L"\\Refused", tooLong, 1);
            else system->SetString(RegistryRoot::HKCU, kBase + L"\\Refused", tooLong, L"x");
            ADD_FAILURE() << "no error raised";
        } catch (const ActionError& e) {
            std::string expected = "Failed to set data for '";
            for (int i = 0; i < 17000; ++i) expected += "\xE5\x90\x8D";  // the name, in UTF-8
            expected += "'";
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_TRUE(Exists(HKEY_CURRENT_USER, kBase + L"\\Refused"));  // the key itself was created
    }
}

// The key cannot be opened or created, so both setters return false without throwing, and no key
// is left behind.
TEST_F(RegistryTest, AKeyThatCannotBeCreatedIsAFailureWithoutError) {
    // A key name longer than 255 characters cannot exist.
    const std::wstring path = kBase + L"\\" + std::wstring(300, L'k');
    EXPECT_FALSE(system->SetDword(RegistryRoot::HKCU, path, L"V", 1));
    EXPECT_FALSE(system->SetString(RegistryRoot::HKCU, path, L"V", L"x"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, path));
}

// DeleteRegValue reports KeyMissing. System::DeleteValue counts that as success, and neither call
// creates the missing levels.
TEST_F(RegistryTest, DeleteValueOnAMissingKeyCreatesNothing) {
    const std::wstring path = kBase + L"\\Missing\\Deeper";
    EXPECT_EQ(DeleteRegValue(RegistryRoot::HKCU, path, L"V"), DeleteResult::KeyMissing);
    EXPECT_TRUE(system->DeleteValue(RegistryRoot::HKCU, path, L"V"));  // already as wanted: no failure
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kBase + L"\\Missing"));
}

TEST_F(RegistryTest, DeleteValueWithoutTheValueChangesNothing) {
    ASSERT_TRUE(system->SetDword(RegistryRoot::HKCU, kBase, L"Other", 3));
    // ValueMissing leaves the key's other values as they were.
    EXPECT_EQ(DeleteRegValue(RegistryRoot::HKCU, kBase, L"Absent"), DeleteResult::ValueMissing);
    EXPECT_TRUE(system->DeleteValue(RegistryRoot::HKCU, kBase, L"Absent"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kBase, L"Other").data, (std::vector<BYTE>{3, 0, 0, 0}));
}

// Only the named value goes; the empty name removes the default value, and the key itself stays.
TEST_F(RegistryTest, DeleteValueRemovesJustThatValue) {
    ASSERT_TRUE(system->SetDword(RegistryRoot::HKLM, kBase, L"Gone", 1));
    ASSERT_TRUE(system->SetString(RegistryRoot::HKLM, kBase, L"Kept", L"k"));
    ASSERT_TRUE(system->SetString(RegistryRoot::HKLM, kBase, L"", L"default"));
    EXPECT_EQ(DeleteRegValue(RegistryRoot::HKLM, kBase, L"Gone"), DeleteResult::Deleted);
    EXPECT_FALSE(Read(HKEY_LOCAL_MACHINE, kBase, L"Gone").present);
    EXPECT_TRUE(Read(HKEY_LOCAL_MACHINE, kBase, L"Kept").present);
    EXPECT_EQ(DeleteRegValue(RegistryRoot::HKLM, kBase, L""), DeleteResult::Deleted);  // the default value
    EXPECT_FALSE(Read(HKEY_LOCAL_MACHINE, kBase, L"").present);
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, kBase));  // the key stays
}

// KeyExists looks only below HKCU and never creates the key; the repeated check shows the first
// call left nothing behind.
TEST_F(RegistryTest, KeyExistsTellsWithoutCreating) {
    const std::wstring path = kBase + L"\\Probe";
    EXPECT_FALSE(system->KeyExists(path));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, path));
    EXPECT_FALSE(system->KeyExists(path));
    ASSERT_TRUE(system->SetDword(RegistryRoot::HKCU, path, L"V", 1));
    EXPECT_TRUE(system->KeyExists(path));
    // HKCU only: the same path below HKLM does not count.
    EXPECT_FALSE(system->KeyExists(kBase + L"\\OnlyInHklm"));
    ASSERT_TRUE(system->SetDword(RegistryRoot::HKLM, kBase + L"\\OnlyInHklm", L"V", 1));
    EXPECT_FALSE(system->KeyExists(kBase + L"\\OnlyInHklm"));
}

}  // namespace
}  // namespace vorlisk
