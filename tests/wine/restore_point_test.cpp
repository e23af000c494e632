// The restore point's Windows side under Wine: the requests that reach SRSetRestorePointA (through a
// stand-in library), every way the library can be unavailable, the creation frequency put back in
// the real registry with its record in a real file, a record left behind settled, the console's
// signals, and the COM security set-up.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>

#include "engine/journal/journal_store.h"
#include "engine/windows/base/proc_address.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/journal/journal_folder.h"
#include "engine/windows/journal/restore_actions.h"
#include "engine/windows/journal/restore_point_record.h"
#include "engine/windows/system/console_signals.h"
#include "engine/windows/system/restore_point.h"
#include "tests/restore_point_cases.h"
#include "wine_test_support.h"

namespace vorlisk {
namespace {

// The stand-in SrClient.dll beside the test program, held loaded so its records can be read.
class FakeSrClient {
public:
    FakeSrClient() : path_(ProgramFolder() + L"fake_srclient.dll"), module_(LoadLibraryW(path_.c_str())) {}
    ~FakeSrClient() {
        if (module_) FreeLibrary(module_);
    }
    FakeSrClient(const FakeSrClient&) = delete;
    FakeSrClient& operator=(const FakeSrClient&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    const std::wstring& Path() const { return path_; }
    void Answer(BOOL result, INT64 sequence) const {
        ProcAddress<void (*)(BOOL, INT64)>(module_, "FakeSrAnswer")(result, sequence);
    }
    std::vector<RESTOREPOINTINFOA> Requests() const {
        const RESTOREPOINTINFOA* requests = nullptr;
        const int count = ProcAddress<int (*)(const RESTOREPOINTINFOA**)>(module_, "FakeSrRequests")(&requests);
        return std::vector<RESTOREPOINTINFOA>(requests, requests + count);
    }

private:
    std::wstring path_;
    HMODULE module_;
};

void ExpectRequest(const RESTOREPOINTINFOA& request, DWORD eventType, INT64 sequence) {
    EXPECT_EQ(request.dwEventType, eventType);
    EXPECT_EQ(request.dwRestorePtType, static_cast<DWORD>(APPLICATION_INSTALL));
    EXPECT_EQ(request.llSequenceNumber, sequence);
    EXPECT_STREQ(request.szDescription, "Restore Point");
    const size_t used = std::strlen("Restore Point");
    for (size_t i = used; i < sizeof request.szDescription; ++i) EXPECT_EQ(request.szDescription[i], 0) << i;
}

TEST(SrClient, BeginsAndEndsThePointAsDocumented) {
    FakeSrClient fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Answer(TRUE, 41);
    SrClientRestorePoints client(fake.Path());
    EXPECT_EQ(client.Begin(), std::optional<std::int64_t>(41));
    client.End(41);
    const std::vector<RESTOREPOINTINFOA> requests = fake.Requests();
    ASSERT_EQ(requests.size(), 2u);
    ExpectRequest(requests[0], BEGIN_SYSTEM_CHANGE, 0);
    // APPLICATION_INSTALL again, not CANCELLED_OPERATION, which would delete the point.
    ExpectRequest(requests[1], END_SYSTEM_CHANGE, 41);
}

TEST(SrClient, ARefusedRequestIsNoPoint) {
    FakeSrClient fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Answer(FALSE, 0);
    SrClientRestorePoints client(fake.Path());
    EXPECT_EQ(client.Begin(), std::nullopt);
    EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST(SrClient, NoPointWhenTheLibraryIsUnavailable) {
    struct Case {
        const char* what;
        std::optional<std::wstring> path;  // nothing: the System folder's own SrClient.dll
    };
    const Case cases[] = {
        {"Wine's SrClient.dll refuses every request", std::nullopt},
        {"no such library", ProgramFolder() + L"missing\\SrClient.dll"},
        {"a library without SRSetRestorePointA", ProgramFolder() + L"vorlisk_probe.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SrClientRestorePoints client = c.path ? SrClientRestorePoints(*c.path) : SrClientRestorePoints();
        EXPECT_EQ(client.Begin(), std::nullopt);
        client.End(1);  // harmless without a library
    }
}

// ---- The creation frequency in the real registry ----

const std::wstring kKey = std::wstring(kSystemRestoreKey).substr(1);

std::optional<StoredValue> ValueNow(const wchar_t* name) {
    BYTE data[64] = {};
    DWORD type = 0, size = sizeof data;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return StoredValue{type, std::vector<std::uint8_t>(data, data + size)};
}

bool KeyNow() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void Store(const wchar_t* name, const StoredValue& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, value.type, value.bytes.empty() ? nullptr : value.bytes.data(),
                   static_cast<DWORD>(value.bytes.size()));
    RegCloseKey(key);
}

void Arrange(const FrequencyCase& c) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey.c_str());
    if (!c.keyExists) return;
    Store(kNeighbourName, kNeighbour);
    if (c.value) Store(kCreationFrequencyValue, *c.value);
}

// Notes the frequency at the moment of the request and answers as told.
class FrequencyProbe : public RestorePointClient {
public:
    explicit FrequencyProbe(std::optional<std::int64_t> sequence) : sequence_(sequence) {}
    std::optional<std::int64_t> Begin() override {
        atBegin = ValueNow(kCreationFrequencyValue);
        if (duringBegin) duringBegin();
        return sequence_;
    }
    void End(std::int64_t) noexcept override {}
    std::optional<StoredValue> atBegin;
    std::function<void()> duringBegin;

private:
    std::optional<std::int64_t> sequence_;
};

ValueRead PriorOf(const FrequencyCase& c) {
    if (!c.keyExists) return {ValueRead::State::KeyMissing, {}};
    if (!c.value) return {ValueRead::State::ValueMissing, {}};
    return {ValueRead::State::Present, *c.value};
}

std::optional<std::string> RecordNow(const std::wstring& folder) {
    return ReadTrustedJournalFile(folder + L"\\" + kFrequencyRecordName, TrustRules{true});
}

// A folder of the test's own as the machine's journal folder: Wine keeps no access lists, so its
// files are the running user's, and count as they would in a run's folder there.
JournalFolderResult AsJournalFolder(const std::wstring& folder) {
    JournalFolderResult result;
    result.folder = folder;
    result.rules = TrustRules{true};
    return result;
}

TEST(RestorePointFrequency, IsZeroForTheRequestAndThenExactlyAsBeforeInTheRealRegistry) {
    NativeMachineRegistry registry;
    const std::wstring folder = testing::FreshTempFolder(L"frequency-record");
    for (const FrequencyCase& c : kFrequencyCases) {
        for (const std::optional<std::int64_t> answer : {std::optional<std::int64_t>(7), std::optional<std::int64_t>()}) {
            SCOPED_TRACE(std::string(c.what) + (answer ? ", point created" : ", refused"));
            Arrange(c);
            FrequencyProbe client(answer);
            std::optional<std::string> recordAtBegin;
            client.duringBegin = [&] { recordAtBegin = RecordNow(folder); };
            JournalFolderFrequencyRecord record(AsJournalFolder(folder));
            ZeroCreationFrequency frequency(registry, record);
            EXPECT_EQ(CreateRestorePoint(client, frequency).has_value(), answer.has_value());
            EXPECT_EQ(client.atBegin, (StoredValue{kRegDword, {0, 0, 0, 0}}));
            ASSERT_TRUE(recordAtBegin.has_value());
            EXPECT_EQ(ParseFrequencyRecord(*recordAtBegin), PriorOf(c));
            EXPECT_EQ(RecordNow(folder), std::nullopt);
            EXPECT_EQ(KeyNow(), c.keyExists);
            EXPECT_EQ(ValueNow(kCreationFrequencyValue), c.value);
            if (c.keyExists) {
                EXPECT_EQ(ValueNow(kNeighbourName), kNeighbour);
            }
        }
    }
    Arrange(kFrequencyCases[0]);
    RemoveDirectoryW(folder.c_str());
}

TEST(RestorePointFrequency, TheRecordFileIsCreatedOnceAndReadOnlyWhileThere) {
    const std::wstring folder = testing::FreshTempFolder(L"record-file");
    JournalFolderFrequencyRecord record(AsJournalFolder(folder));
    EXPECT_EQ(record.Read(), std::nullopt);
    EXPECT_TRUE(record.Create("first\n"));
    EXPECT_FALSE(record.Create("second\n"));
    EXPECT_EQ(record.Read(), std::optional<std::string>("first\n"));
    EXPECT_TRUE(record.Remove());
    EXPECT_EQ(record.Read(), std::nullopt);
    EXPECT_FALSE(record.Remove());
    RemoveDirectoryW(folder.c_str());
}

// What a run killed during its request leaves (its record, the frequency at 0) is put back in the
// real registry, a key made for it included.
TEST(RestorePointFrequency, ARecordLeftBehindIsSettledInTheRealRegistry) {
    const std::wstring folder = testing::FreshTempFolder(L"record-left");
    for (const FrequencyCase& c : kFrequencyCases) {
        SCOPED_TRACE(c.what);
        Arrange(c);
        ASSERT_TRUE(WriteNewFile(folder + L"\\" + kFrequencyRecordName, FormatFrequencyRecord(PriorOf(c))));
        Store(kCreationFrequencyValue, StoredValue{kRegDword, {0, 0, 0, 0}});
        SettleFrequencyRecord(AsJournalFolder(folder));
        EXPECT_EQ(KeyNow(), c.keyExists);
        EXPECT_EQ(ValueNow(kCreationFrequencyValue), c.value);
        EXPECT_EQ(RecordNow(folder), std::nullopt);
    }
    // Changed since the run: left as it is, the record deleted.
    Arrange(kFrequencyCases[2]);
    ASSERT_TRUE(WriteNewFile(folder + L"\\" + kFrequencyRecordName,
                             FormatFrequencyRecord({ValueRead::State::ValueMissing, {}})));
    SettleFrequencyRecord(AsJournalFolder(folder));
    EXPECT_EQ(ValueNow(kCreationFrequencyValue), kFrequencyCases[2].value);
    EXPECT_EQ(RecordNow(folder), std::nullopt);
    Arrange(kFrequencyCases[0]);
    RemoveDirectoryW(folder.c_str());
}

// ---- The console's signals ----

// Registered and removed again. Under CTest the program has no console, so no signal can be raised
// here; cli-restore-point-interrupted-check.sh types a real Ctrl+C into vorlisk-cli on a terminal.
TEST(ConsoleSignalsOnWine, RegisterAndRegisterAgainAfterTheyEnd) {
    static ConsoleStop stop;  // a signal under way may outlive the registration
    for (int round = 0; round < 2; ++round) {
        const ConsoleSignals signals(stop);
        EXPECT_TRUE(signals.Registered()) << round;
    }
    EXPECT_FALSE(stop.StopRequested());
}

TEST(ComSecurity, TheDescriptorIsBuiltAndAccepted) {
    // Once per process: no other test here uses COM.
    EXPECT_TRUE(InitializeCom(COINIT_MULTITHREADED));
}

}  // namespace
}  // namespace vorlisk
