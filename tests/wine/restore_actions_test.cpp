// The restore's real hands under Wine: registry values with their exact type and bytes, keys
// removed only when empty, a service's start type, the hosts file replaced whole; and a journal
// restored through them, created keys and all. Each test leaves the prefix as it found it.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "engine/journal/restore.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/journal/restore_actions.h"
#include "engine/windows/reads/target_reads.h"
#include "engine/windows/system/hosts_file.h"
#include "engine/windows/system/windows_system.h"

namespace vorlisk {
namespace {

// A journal folder that is not there: what these actions do needs none.
JournalFolderResult Nowhere() {
    JournalFolderResult folder;
    folder.folder = L"C:\\nowhere";
    return folder;
}


const wchar_t* const kTestKey = L"\\Software\\Vorlisk Restore Test";

// UTF-16LE without a terminating NUL.
std::string Utf16(const std::wstring& text) { return StringData(text).bytes.substr(0, text.size() * 2); }

// Deletes the test key with everything below it when the test ends, also when it fails.
struct TestKey {
    explicit TestKey(RegistryRoot root) : root(root) { Remove(); }
    ~TestKey() { Remove(); }
    void Remove() const {
        RegDeleteTreeW(root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kTestKey + 1);
    }
    RegistryRoot root;
};

bool KeyThere(RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(root == RegistryRoot::HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                      path.c_str() + 1, 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

TEST(RestoreActions, WriteValuesWithTheirExactTypeAndBytes) {
    const TestKey cleanup(RegistryRoot::HKCU);
    const auto actions = MakeWindowsRestoreActions(Nowhere());
    const auto system = MakeWindowsSystem();  // a restore deletes values through the seam
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::wstring deep = std::wstring(kTestKey) + L"\\Made\\Along";
    const struct {
        const wchar_t* name;
        RegistryData data;
    } cases[] = {
        {L"dword", DwordData(7)},
        // (A string without its NUL is stored as it is on Windows; Wine reads it back with one.)
        {L"string", StringData(L"on")},
        {L"expand", {kRegExpandSz, Utf16(L"%SystemRoot%\\x") + std::string(2, '\0')}},
        {L"multi", {kRegMultiSz, Utf16(std::wstring(L"a\0bc\0\0", 6))}},
        {L"binary", {kRegBinary, everyByte}},
        {L"qword", {kRegQword, std::string("\1\2\3\4\5\6\7\x08", 8)}},
        {L"none, empty", {kRegNone, ""}},
        {L"", {kRegSz, Utf16(L"the default value") + std::string(2, '\0')}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(actions->WriteValue(RegistryRoot::HKCU, deep, c.name, c.data));
        EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKCU, deep, c.name), ValueState(c.data));
    }
    // Over a value of another type, and deleted again; a value or key that is not there counts as deleted.
    ASSERT_TRUE(actions->WriteValue(RegistryRoot::HKCU, deep, L"dword", StringData(L"now a string")));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKCU, deep, L"dword"), ValueState(StringData(L"now a string")));
    EXPECT_TRUE(system->DeleteValue(RegistryRoot::HKCU, deep, L"dword"));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKCU, deep, L"dword"), Absent());
    EXPECT_TRUE(system->DeleteValue(RegistryRoot::HKCU, deep, L"dword"));
    EXPECT_TRUE(system->DeleteValue(RegistryRoot::HKCU, deep + L"\\Not There", L"x"));
}

TEST(RestoreActions, AKeyIsDeletedOnlyWhenItHoldsNothing) {
    for (const RegistryRoot root : {RegistryRoot::HKCU, RegistryRoot::HKLM}) {
        const TestKey cleanup(root);
        const auto actions = MakeWindowsRestoreActions(Nowhere());
        const auto system = MakeWindowsSystem();
        const std::wstring withValue = std::wstring(kTestKey) + L"\\Value", withSubkey = std::wstring(kTestKey) + L"\\Parent",
                           empty = std::wstring(kTestKey) + L"\\Empty";
        ASSERT_TRUE(actions->WriteValue(root, withValue, L"v", DwordData(1)));
        ASSERT_TRUE(actions->WriteValue(root, withSubkey + L"\\Child", L"v", DwordData(1)));
        ASSERT_TRUE(actions->WriteValue(root, empty, L"v", DwordData(1)));
        ASSERT_TRUE(system->DeleteValue(root, empty, L"v"));
        // A default value makes a key hold something too.
        ASSERT_TRUE(actions->WriteValue(root, std::wstring(kTestKey) + L"\\Default", L"", StringData(L"x")));

        EXPECT_EQ(actions->DeleteKeyIfEmpty(root, withValue), KeyRemoval::NotEmpty);
        EXPECT_EQ(actions->DeleteKeyIfEmpty(root, withSubkey), KeyRemoval::NotEmpty);
        EXPECT_EQ(actions->DeleteKeyIfEmpty(root, std::wstring(kTestKey) + L"\\Default"), KeyRemoval::NotEmpty);
        EXPECT_EQ(actions->DeleteKeyIfEmpty(root, std::wstring(kTestKey) + L"\\Missing"), KeyRemoval::Missing);
        EXPECT_EQ(actions->DeleteKeyIfEmpty(root, empty), KeyRemoval::Removed);
        EXPECT_FALSE(KeyThere(root, empty));
        EXPECT_TRUE(KeyThere(root, withValue));
        EXPECT_TRUE(KeyThere(root, withSubkey + L"\\Child"));
    }
}

// A journal of values the run created in new keys, and one it changed, restored through the real seam.
TEST(RestoreActions, AJournalRestoredThroughTheRealSeamRemovesTheKeysTheRunMade) {
    const TestKey cleanup(RegistryRoot::HKLM);
    const auto actions = MakeWindowsRestoreActions(Nowhere());
    const std::unique_ptr<System> system = MakeWindowsSystem();
    const std::wstring created = std::wstring(kTestKey) + L"\\New\\Deeper";
    const Target a{TargetKind::Value, RegistryRoot::HKLM, created, L"A"};
    const Target b{TargetKind::Value, RegistryRoot::HKLM, kTestKey, L"B"};
    ASSERT_TRUE(actions->WriteValue(RegistryRoot::HKLM, kTestKey, L"B", StringData(L"user's")));
    // What the run left.
    ASSERT_TRUE(actions->WriteValue(RegistryRoot::HKLM, created, L"A", DwordData(0)));
    ASSERT_TRUE(actions->WriteValue(RegistryRoot::HKLM, kTestKey, L"B", DwordData(0)));

    JournalContents journal;
    journal.header = JournalHeader{};
    JournalRecord ra;
    ra.box = L"CheckBox1";
    ra.target = a;
    ra.prior = Absent();
    ra.intended = ValueState(DwordData(0));
    ra.deepestExistingKey = kTestKey;
    JournalRecord rb = ra;
    rb.target = b;
    rb.prior = ValueState(StringData(L"user's"));
    rb.deepestExistingKey.reset();
    journal.records = {rb, ra};

    const RestoreResult result = RestoreRun(journal, {*system, {}}, {*system, *actions}, {false, L"", {}});
    EXPECT_EQ(result.ExitStatus(), 0);
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKLM, created, L"A"), Absent());
    EXPECT_FALSE(KeyThere(RegistryRoot::HKLM, std::wstring(kTestKey) + L"\\New"));
    EXPECT_TRUE(KeyThere(RegistryRoot::HKLM, kTestKey));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::HKLM, kTestKey, L"B"), ValueState(StringData(L"user's")));
}

TEST(RestoreActions, AServiceGetsItsStartTypeBack) {
    const std::wstring name = L"VorliskRestoreTestSvc";
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ASSERT_TRUE(manager);
    const ServiceHandle service(CreateServiceW(manager.Get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                               SERVICE_WIN32_OWN_PROCESS, SERVICE_DISABLED, SERVICE_ERROR_IGNORE,
                                               (GetSystemDir() + L"\\svchost.exe").c_str(), nullptr, nullptr, nullptr,
                                               nullptr, nullptr));
    ASSERT_TRUE(service);
    const auto actions = MakeWindowsRestoreActions(Nowhere());
    for (const wchar_t* start : {L"demand", L"auto", L"disabled"}) {
        EXPECT_TRUE(actions->SetServiceStart(name, start, std::nullopt)) << start;
        EXPECT_EQ(ReadServiceStart(name), Word(start));
    }
    EXPECT_FALSE(actions->SetServiceStart(name, L"sometimes", std::nullopt));
    EXPECT_FALSE(actions->SetServiceStart(L"VorliskNoSuchService", L"auto", std::nullopt));
    DeleteService(service.Get());
}

std::optional<std::string> HostsBytes() {
    bool missing = false;
    return ReadHostsFile(missing);
}

TEST(RestoreActions, TheHostsFileIsReplacedWholeByteForByte) {
    const std::optional<std::string> original = HostsBytes();
    ASSERT_TRUE(original.has_value());
    const auto actions = MakeWindowsRestoreActions(Nowhere());
    for (const std::string& bytes : {std::string("127.0.0.1 localhost\n# mine\r\n10.0.0.1 nas"), std::string(),
                                    std::string(200000, 'x') + "\r", *original}) {
        ASSERT_TRUE(actions->WriteHostsFile(bytes));
        EXPECT_EQ(HostsBytes(), bytes);
        EXPECT_EQ(GetFileAttributesW(HostsBackupPath().c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

}  // namespace
}  // namespace vorlisk
