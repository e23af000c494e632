// The reads of registry values and of the hosts block against Wine's real registry and the prefix's
// hosts file, through the seam as status and verification use them. Everything is put back.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <optional>
#include <string>

#include "engine/hosts/hosts_block.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/reads/target_reads.h"
#include "engine/windows/system/hosts_file.h"
#include "engine/windows/system/windows_system.h"

namespace vorlisk {
namespace {

// kBase keeps its leading backslash because ReadTarget and ReadRegistryValue take the path whole;
// the raw Reg* calls take it relative to the root, so they pass substr(1) instead.
const std::wstring kBase = L"\\Software\\VorliskValueReadTest";

class ValueReads : public ::testing::Test {
protected:
    // Share runs before the deletes to lift any empty access list left on the HKCU key by
    // AKeyThatRefusesReadingIsUnreadable, which would otherwise block RegDeleteTreeW; on a fresh
    // run the key is absent and its error is ignored.
    void SetUp() override {
        Share(HKEY_CURRENT_USER);
        RegDeleteTreeW(HKEY_CURRENT_USER, kBase.substr(1).c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBase.substr(1).c_str());
    }
    // The same cleanup after each test leaves neither tree behind.
    void TearDown() override { SetUp(); }

    // Gives the test key an access list of `acl` (null: no list, everybody may do everything).
    static DWORD Share(HKEY root, ACL* acl = nullptr) {
        HKEY key = nullptr;
        // The owner may always change the list, whatever it says.
        if (RegOpenKeyExW(root, kBase.substr(1).c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
        // PROTECTED_DACL_SECURITY_INFORMATION stops entries inherited from the parent key, so an
        // empty list really grants nothing.
        const DWORD set = SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, acl, nullptr);
        RegCloseKey(key);
        return set;
    }
    // Creates the key if needed; the ASSERT only leaves this helper, so the caller keeps running.
    static void Put(HKEY root, const std::wstring& name, DWORD type, const std::string& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, kBase.substr(1).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // `path` carries a leading backslash like kBase.
    static bool KeyThere(HKEY root, const std::wstring& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.substr(1).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
};

TEST_F(ValueReads, EachValueWholeWithItsTypeAndMissingOnesAbsentWithoutCreatingAnything) {
    // The pattern i*7 wraps per byte (i = 37 gives 259, stored as 3), so a truncated, shifted or
    // reused buffer shows up as a byte mismatch over all 300000 bytes.
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    const struct {
        RegistryRoot root;
        std::wstring name;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {RegistryRoot::HKCU, L"Number", REG_DWORD, DwordData(-2).bytes},
        {RegistryRoot::HKLM, L"Number", REG_DWORD, DwordData(1).bytes},
        {RegistryRoot::HKCU, L"", REG_SZ, StringData(L"the default value").bytes},
        {RegistryRoot::HKCU, L"中文", REG_SZ, StringData(L"完全 ü").bytes},
        {RegistryRoot::HKCU, L"Empty", REG_BINARY, ""},
        {RegistryRoot::HKCU, L"Just over the first buffer", REG_BINARY, std::string(257, 'x')},
        {RegistryRoot::HKLM, L"Large", REG_BINARY, large},
        {RegistryRoot::HKCU, L"Many", REG_MULTI_SZ, std::string("a\0\0\0b\0\0\0\0\0", 10)},
    };
    std::unique_ptr<System> system = MakeWindowsSystem();
    for (const auto& c : cases) {
        // Only HKLM maps to HKEY_LOCAL_MACHINE; every other root is written under
        // HKEY_CURRENT_USER.
        const HKEY root = c.root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        Put(root, c.name, c.type, c.bytes);
        const TargetState state = system->ReadTarget({TargetKind::Value, c.root, kBase, c.name});
        // Each case is labelled by its byte count, since the names repeat across roots.
        ASSERT_TRUE(state.value.has_value()) << c.bytes.size();
        EXPECT_EQ(state.value->type, c.type) << c.bytes.size();
        // The REG_MULTI_SZ case holds embedded and trailing nulls, so this byte comparison fails
        // if the read trims or adds terminators.
        EXPECT_TRUE(state.value->bytes == c.bytes) << c.bytes.size() << " bytes read as " << state.value->bytes.size();
    }
    // Three ways to miss: a missing value, a missing nested key, and a missing key asked for its
    // default value.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKCU, kBase, L"Not there"), Absent());
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKCU, kBase + L"\\Not\\There", L"x"), Absent());
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKLM, kBase + L"\\Not", L""), Absent());
    // The reads must not have created the missing keys as a side effect.
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, kBase + L"\\Not"));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, kBase + L"\\Not"));
}

TEST_F(ValueReads, AKeyThatRefusesReadingIsUnreadable) {
    Put(HKEY_CURRENT_USER, L"Hidden", REG_DWORD, DwordData(1).bytes);
    // An empty access list grants nothing to anybody.
    ACL empty;
    // Sized to the bare header, the list holds zero entries.
    ASSERT_TRUE(InitializeAcl(&empty, sizeof empty, ACL_REVISION));
    ASSERT_EQ(Share(HKEY_CURRENT_USER, &empty), ERROR_SUCCESS);
    HKEY probe = nullptr;
    // Probes whether the denial takes effect at all before blaming the read for not reporting it.
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kBase.substr(1).c_str(), 0, KEY_QUERY_VALUE, &probe);
    if (opened == ERROR_SUCCESS) {
        RegCloseKey(probe);
        GTEST_SKIP() << "this Wine does not apply access lists to registry keys";
    }
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKCU, kBase, L"Hidden"), Unreadable());
}

class HostsReads : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = HostsFilePath();
        bool missing = false;
        // Whether the file was missing is not needed; a prefix without a hosts file fails setup.
        original_ = ReadHostsFile(missing);
        ASSERT_TRUE(original_) << "no hosts file in the prefix";
    }
    void TearDown() override {
        // Removes the directory the test may leave at the hosts path, which would make the
        // restoring Write fail; if there is none, the call fails harmlessly.
        RemoveDirectoryW(path_.c_str());
        if (original_) {
            EXPECT_TRUE(Write(*original_));
        }
    }
    bool Write(const std::string& bytes) {
        // CREATE_ALWAYS truncates any earlier contents; the result is false on a failed open or a
        // short write.
        const Handle file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }

    std::wstring path_;
    std::optional<std::string> original_;
};

TEST_F(HostsReads, PresentAbsentMissingAndUnreadable) {
    const std::string plain = "127.0.0.1 localhost\r\n";
    ASSERT_TRUE(Write(*AddHostsBlockToFile(plain)));
    EXPECT_EQ(ReadHostsBlock(), Word(L"present"));
    ASSERT_TRUE(Write(plain));
    EXPECT_EQ(ReadHostsBlock(), Absent());
    {
        // Held open by another program that shares nothing.
        ASSERT_TRUE(Write(*AddHostsBlockToFile(plain)));
        // Share mode 0 makes ReadHostsBlock's own open fail, which must count as unreadable rather
        // than absent; the handle closes at the brace.
        const Handle holder(CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_EQ(ReadHostsBlock(), Unreadable());
    }
    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    EXPECT_EQ(ReadHostsBlock(), Absent());
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);  // reading created nothing
    // A directory at the hosts path exists but cannot be read as a file, so it is reported as
    // unreadable, not absent.
    ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
    EXPECT_EQ(ReadHostsBlock(), Unreadable());
}

}  // namespace
}  // namespace vorlisk
