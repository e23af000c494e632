// The reads of services, scheduled tasks, app packages, firewall rules and hibernation under Wine,
// against what Wine really keeps: services created here, tasks registered here, a package
// repository of the test's own. What Wine cannot carry is named where it is met:
// - the delayed-auto flag (Wine 8 refuses QueryServiceConfig2W and ChangeServiceConfig2W for it):
//   an automatic service reads `auto`; `delayed-auto` is decided in tests/target_answers_test.cpp;
// - the package repository (Wine has none): a stand-in key below a remapped HKCU;
// - the firewall's rule list (Wine's INetFwRules cannot be enumerated): the real read is
//   unreadable, the walk runs over a stand-in enumerator;
// - a hibernation file switched off, a failed power query, access denied: the decision tables only.
// Everything created in the prefix is deleted again.
#include <gtest/gtest.h>

#include <windows.h>
#include <netfw.h>
#include <taskschd.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/windows/base/com_ptr.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/reads/target_read_parts.h"
#include "engine/windows/reads/target_reads.h"

namespace vorlisk {
namespace {

const std::wstring kOwnName = L"VorliskReadTest" + std::to_wstring(GetCurrentProcessId());

// ---- Services ----

struct CloseService {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, CloseService>;

// A service of the prefix, deleted when the test ends.
class TestService {
public:
    TestService(const std::wstring& name, DWORD type, const std::wstring& binary)
        : manager_(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)),
          service_(CreateServiceW(manager_.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS, type,
                                  SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, binary.c_str(), nullptr, nullptr,
                                  nullptr, nullptr, nullptr)) {}
    ~TestService() {
        if (service_) DeleteService(service_.get());
    }
    bool Created() const { return service_ != nullptr; }
    bool SetStart(DWORD startType) const {
        return ChangeServiceConfigW(service_.get(), SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr);
    }

private:
    ServiceHandle manager_;
    ServiceHandle service_;
};

TEST(ReadServiceStart, ReadsEachStartTypeThatWasSet) {
    const std::wstring system = GetSystemDir();
    const std::wstring program = kOwnName + L"Svc", driver = kOwnName + L"Drv";
    const TestService service(program, SERVICE_WIN32_OWN_PROCESS, system + L"\\svchost.exe");
    const TestService kernelDriver(driver, SERVICE_KERNEL_DRIVER, system + L"\\drivers\\null.sys");
    ASSERT_TRUE(service.Created());
    ASSERT_TRUE(kernelDriver.Created());
    const struct {
        const TestService& service;
        const std::wstring& name;
        DWORD startType;
        const wchar_t* word;
    } cases[] = {
        {service, program, SERVICE_DISABLED, L"disabled"},
        {service, program, SERVICE_DEMAND_START, L"demand"},
        {service, program, SERVICE_AUTO_START, L"auto"},  // Wine refuses the delay query: auto, not a guess
        {kernelDriver, driver, SERVICE_BOOT_START, L"boot"},
        {kernelDriver, driver, SERVICE_SYSTEM_START, L"system"},
        {kernelDriver, driver, SERVICE_DISABLED, L"disabled"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.service.SetStart(c.startType)) << c.startType;
        EXPECT_EQ(ReadServiceStart(c.name), Word(c.word)) << c.startType;
    }
}

TEST(ReadServiceStart, AServiceThatIsNotInstalledIsNotApplicable) {
    EXPECT_EQ(ReadServiceStart(kOwnName + L"Missing"), NotApplicable());
    // Deleted: gone for the manager as well.
    const std::wstring name = kOwnName + L"Gone";
    { const TestService gone(name, SERVICE_WIN32_OWN_PROCESS, GetSystemDir() + L"\\svchost.exe"); }
    EXPECT_EQ(ReadServiceStart(name), NotApplicable());
}

// ---- Scheduled tasks ----

const wchar_t* const kTaskXml = LR"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <Settings><Enabled>%ENABLED%</Enabled></Settings>
  <Actions><Exec><Command>cmd.exe</Command></Exec></Actions>
</Task>)";

// Tasks of the test's own folders in the prefix's Task Scheduler, deleted at the end.
class TaskReadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The scheduler's service answers the COM interface; it may be running already.
        const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        const ServiceHandle schedule(OpenServiceW(manager.get(), L"Schedule", SERVICE_START));
        if (schedule && !StartServiceW(schedule.get(), 0, nullptr)) {
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
        }
    }

    void SetUp() override {
        ASSERT_TRUE(com_.Usable());
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                                  __uuidof(ITaskService), service_.ReceiveVoid()));
        const Variant none;
        ASSERT_HRESULT_SUCCEEDED(service_->Connect(none.Get(), none.Get(), none.Get(), none.Get()));
        ASSERT_HRESULT_SUCCEEDED(service_->GetFolder(Bstr(L"\\").Get(), root_.Receive()));
    }

    void TearDown() override {
        if (!root_) return;
        for (const std::wstring& task : registered_) root_->DeleteTask(Bstr(task).Get(), 0);
        root_->DeleteFolder(Bstr(L"\\" + kOwnName + L"\\Office").Get(), 0);
        root_->DeleteFolder(Bstr(L"\\" + kOwnName).Get(), 0);
    }

    // `path` from the root, as schtasks spells it; the folders along it are made as needed.
    void Register(const std::wstring& path, bool enabled) {
        std::wstring xml = kTaskXml;
        xml.replace(xml.find(L"%ENABLED%"), 9, enabled ? L"true" : L"false");
        const Variant none;
        ComPtr<IRegisteredTask> task;
        ASSERT_HRESULT_SUCCEEDED(root_->RegisterTask(Bstr(L"\\" + path).Get(), Bstr(xml).Get(), TASK_CREATE_OR_UPDATE,
                                                     none.Get(), none.Get(), TASK_LOGON_NONE, none.Get(),
                                                     task.Receive()));
        registered_.push_back(L"\\" + path);
    }

    ComScope com_;
    ComPtr<ITaskService> service_;
    ComPtr<ITaskFolder> root_;
    std::vector<std::wstring> registered_;
};

TEST_F(TaskReadTest, ReadsEnabledAndDisabledTasksAndMissingOnesAsNotApplicable) {
    const std::wstring office = kOwnName + L"\\Office\\";
    Register(office + L"Office 16 Subscription Heartbeat", true);
    Register(office + L"OfficeTelemetryAgentLogOn", false);
    Register(kOwnName + L"AtTheRoot", false);
    const struct {
        std::wstring path;
        TargetState state;
    } cases[] = {
        {office + L"Office 16 Subscription Heartbeat", Word(L"enabled")},
        {office + L"OfficeTelemetryAgentLogOn", Word(L"disabled")},
        {kOwnName + L"AtTheRoot", Word(L"disabled")},                // a task in the root folder
        {office + L"OfficeTelemetryAgentFallBack", NotApplicable()},  // no such task
        {kOwnName + L"\\Missing\\OfficeTelemetryAgentLogOn", NotApplicable()},  // no such folder
    };
    for (const auto& c : cases) EXPECT_EQ(ReadTaskEnabled(c.path), c.state) << testing::PrintToString(c.path);
}

TEST_F(TaskReadTest, ReadsOnThreadsOfEitherApartmentOrWithoutCOMWithOrWithoutKeptConnections) {
    const std::wstring path = kOwnName + L"\\Office\\OfficeTelemetryAgentLogOn";
    Register(path, false);
    const DWORD kNoCom = 0xFFFFFFFF;
    for (const DWORD apartment : {kNoCom, DWORD{COINIT_APARTMENTTHREADED}, DWORD{COINIT_MULTITHREADED}}) {
        for (const bool keep : {false, true}) {
            TargetState first, afterOwnComEnded;
            std::thread reader([&] {
                if (apartment != kNoCom) CoInitializeEx(nullptr, apartment);
                std::optional<ReadConnections> kept;
                if (keep) kept.emplace();
                first = ReadTaskEnabled(path);
                // The thread's own COM ends; a kept connection holds its own until the set is gone.
                if (apartment != kNoCom) CoUninitialize();
                afterOwnComEnded = ReadTaskEnabled(path);
            });
            reader.join();
            EXPECT_EQ(first, Word(L"disabled")) << apartment << ' ' << keep;
            EXPECT_EQ(afterOwnComEnded, Word(L"disabled")) << apartment << ' ' << keep;
        }
    }
}

// ---- Kept connections ----

TEST(ReadConnections, BelongToTheirThreadAndGiveBackTheSetTheyHid) {
    EXPECT_EQ(ReadConnections::Current(), nullptr);
    {
        const ReadConnections outer;
        EXPECT_EQ(ReadConnections::Current(), &outer);
        {
            const ReadConnections inner;
            EXPECT_EQ(ReadConnections::Current(), &inner);
        }
        EXPECT_EQ(ReadConnections::Current(), &outer);
        const ReadConnections* seenByAnother = &outer;
        std::thread([&] { seenByAnother = ReadConnections::Current(); }).join();
        EXPECT_EQ(seenByAnother, nullptr);
    }
    EXPECT_EQ(ReadConnections::Current(), nullptr);
}

// Worker threads that read and end, one after another, as the window's runs start them: the heap
// stays whole (connections kept in thread_local objects once corrupted it at a thread's end).
TEST(ReadConnections, WorkerThreadsThatReadEndWithTheHeapWhole) {
    for (int i = 0; i < 24; ++i) {
        std::thread([] {
            const ComScope com;
            const ReadConnections connections;
            ReadServiceStart(L"VorliskNoSuchService");
            ReadServiceStart(L"VorliskNoSuchService");
            ReadTaskEnabled(L"\\VorliskNoSuchFolder\\NoSuchTask");
        }).join();
    }
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

// ---- App packages ----

const wchar_t* const kRepository =
    L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// HKCU remapped, for this process only, to a key of the test's own: Wine has no package repository,
// and other tests of the prefix must not see one.
class PackageReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        stand_in_ = L"Software\\" + kOwnName + L"Hkcu";
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, stand_in_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &user_, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
    }
    void TearDown() override {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(user_);
        RegDeleteTreeW(HKEY_CURRENT_USER, stand_in_.c_str());
    }
    void AddPackage(const std::wstring& fullName) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(user_, (std::wstring(kRepository) + L"\\" + fullName).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::wstring stand_in_;
    HKEY user_ = nullptr;
};

TEST_F(PackageReadTest, FindsAPackageByNameAndCannotTellWithoutTheRepository) {
    EXPECT_EQ(ReadPackage(L"bingweather"), Unreadable());  // no repository at all
    AddPackage(L"Microsoft.BingWeather_4.25.20211.0_x64__8wekyb3d8bbwe");
    AddPackage(L"Microsoft.Windows.Photos_2019.19071.12548.0_x64__8wekyb3d8bbwe");
    EXPECT_EQ(ReadPackage(L"bingweather"), Word(L"installed"));
    EXPECT_EQ(ReadPackage(L"windows.photos"), Word(L"installed"));
    EXPECT_EQ(ReadPackage(L"zunemusic"), Absent());
    EXPECT_EQ(ReadPackage(L"8wekyb3d8bbwe"), Absent());  // the publisher is not the name
}

// ---- Firewall rules ----

// A rule with a name, or one whose name cannot be read. Lives on the stack: counts, never deletes.
class FakeRule : public INetFwRule {
public:
    explicit FakeRule(const wchar_t* name) : name_(name) {}
    ULONG References() const { return references_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(INetFwRule)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<INetFwRule*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        *name = name_ ? SysAllocString(name_) : nullptr;
        return name_ ? S_OK : E_ACCESSDENIED;
    }
#define VORLISK_UNUSED_PROPERTY(Name, Type)                                                 \
    HRESULT STDMETHODCALLTYPE get_##Name(Type*) override { return E_NOTIMPL; }              \
    HRESULT STDMETHODCALLTYPE put_##Name(Type) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    VORLISK_UNUSED_PROPERTY(Description, BSTR)
    VORLISK_UNUSED_PROPERTY(ApplicationName, BSTR)
    VORLISK_UNUSED_PROPERTY(ServiceName, BSTR)
    VORLISK_UNUSED_PROPERTY(Protocol, LONG)
    VORLISK_UNUSED_PROPERTY(LocalPorts, BSTR)
    VORLISK_UNUSED_PROPERTY(RemotePorts, BSTR)
    VORLISK_UNUSED_PROPERTY(LocalAddresses, BSTR)
    VORLISK_UNUSED_PROPERTY(RemoteAddresses, BSTR)
    VORLISK_UNUSED_PROPERTY(IcmpTypesAndCodes, BSTR)
    VORLISK_UNUSED_PROPERTY(Direction, NET_FW_RULE_DIRECTION)
    VORLISK_UNUSED_PROPERTY(Interfaces, VARIANT)
    VORLISK_UNUSED_PROPERTY(InterfaceTypes, BSTR)
    VORLISK_UNUSED_PROPERTY(Enabled, VARIANT_BOOL)
    VORLISK_UNUSED_PROPERTY(Grouping, BSTR)
    VORLISK_UNUSED_PROPERTY(Profiles, LONG)
    VORLISK_UNUSED_PROPERTY(EdgeTraversal, VARIANT_BOOL)
    VORLISK_UNUSED_PROPERTY(Action, NET_FW_ACTION)
#undef VORLISK_UNUSED_PROPERTY

private:
    const wchar_t* name_;
    ULONG references_ = 1;
};

// The firewall's enumerator as a list: rules (as IDispatch, as the firewall hands them), or an item
// that is no rule (null), and optionally a failure once `failAt` items were given.
class FakeRuleList : public IEnumVARIANT {
public:
    FakeRuleList(std::vector<FakeRule*> rules, std::size_t failAt = SIZE_MAX) : rules_(std::move(rules)), failAt_(failAt) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        *fetched = 0;
        if (next_ == failAt_) return E_FAIL;
        for (; *fetched < count && next_ < rules_.size() && next_ != failAt_; ++*fetched, ++next_) {
            VARIANT& item = items[*fetched];
            VariantInit(&item);
            if (FakeRule* rule = rules_[next_]) {
                rule->AddRef();
                item.vt = VT_DISPATCH;
                item.pdispVal = rule;
            } else {
                item.vt = VT_I4;
                item.lVal = 7;
            }
        }
        return *fetched == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

private:
    std::vector<FakeRule*> rules_;
    std::size_t failAt_;
    std::size_t next_ = 0;
};

TEST(RuleNames, WalksTheRulesAndGivesUpOnAnythingItCannotRead) {
    FakeRule dns(L"Core Networking - DNS (UDP-Out)"), block(L"Block Incoming Connections"), hidden(nullptr);
    using Names = std::optional<std::vector<std::wstring>>;
    const struct {
        std::vector<FakeRule*> rules;
        std::size_t failAt;
        Names names;
    } cases[] = {
        {{&dns, &block, &block}, SIZE_MAX,
         Names({L"Core Networking - DNS (UDP-Out)", L"Block Incoming Connections", L"Block Incoming Connections"})},
        {{}, SIZE_MAX, Names(std::vector<std::wstring>{})},
        {{&dns, &block}, 1, std::nullopt},         // the enumerator fails midway
        {{&dns, nullptr, &block}, SIZE_MAX, std::nullopt},  // an item that is no rule
        {{&dns, &hidden, &block}, SIZE_MAX, std::nullopt},  // a rule whose name cannot be read
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        FakeRuleList list(cases[i].rules, cases[i].failAt);
        EXPECT_EQ(RuleNames(list), cases[i].names) << "case " << i;
        // Every rule handed out was released again.
        for (const FakeRule* rule : {&dns, &block, &hidden}) EXPECT_EQ(rule->References(), 1u) << "case " << i;
    }
}

TEST(ReadFirewallRule, IsUnreadableWhereTheRulesCannotBeListed) {
    // Wine's rule collection has no enumerator (E_NOTIMPL): the honest answer is "cannot tell".
    EXPECT_EQ(ReadFirewallRule(L"Block Incoming Connections"), Unreadable());
}

// ---- Hibernation ----

TEST(ReadHibernation, AsksThePowerLibraryOfTheSystemFolder) {
    // Wine reports a hibernation file.
    EXPECT_EQ(ReadHibernation(), Word(L"on"));
    const std::wstring system = GetSystemDir();
    EXPECT_EQ(ReadHibernation(system + L"\\" + kOwnName + L".dll"), Unreadable());  // no such library
    EXPECT_EQ(ReadHibernation(system + L"\\kernel32.dll"), Unreadable());            // no GetPwrCapabilities
    EXPECT_EQ(ReadHibernation(std::wstring()), Unreadable());                        // no System folder
}

}  // namespace
}  // namespace vorlisk
