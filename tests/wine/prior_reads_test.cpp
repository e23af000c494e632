// The reads that only a run's journal makes, on the prefix's real registry, service manager, hosts
// file and firewall: how much of a key path exists, a service's details, and the real System's
// answers to them. Wine cannot list the firewall's rules: their read is unreadable here, as the
// rule's state is.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/windows/base/handle.h"
#include "engine/windows/reads/prior_reads.h"
#include "engine/windows/system/windows_system.h"

namespace vorlisk {
namespace {

const std::wstring kBase = L"\\Software\\Vorlisk prior reads";

TEST(DeepestExistingKey, FindsTheDeepestLevelThatExists) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kBase.substr(1).c_str());
    RegKey made;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (kBase.substr(1) + L"\\A\\B\\C").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, made.Receive(), nullptr),
              ERROR_SUCCESS);
    const struct {
        std::wstring path;
        std::wstring deepest;
    } cases[] = {
        {kBase + L"\\A\\B\\C", kBase + L"\\A\\B\\C"},            // all of it
        {kBase + L"\\A\\B\\C\\D\\E\\F", kBase + L"\\A\\B\\C"},   // three levels more
        {kBase + L"\\A\\X", kBase + L"\\A"},
        {kBase + L"\\X\\Y\\Z\\1\\2\\3\\4\\5", kBase},
        {L"\\Vorlisk no such key\\A\\B", L""},                   // not even the first level
        {L"\\vorlisk no such key", L""},
        // Without regard to case, and as the path spells it.
        {L"\\SOFTWARE\\VORLISK PRIOR READS\\a\\b", L"\\SOFTWARE\\VORLISK PRIOR READS\\a\\b"},
    };
    for (const auto& c : cases) {
        const auto deepest = DeepestExistingKey(RegistryRoot::HKCU, c.path);
        ASSERT_TRUE(deepest.has_value());
        EXPECT_EQ(*deepest, c.deepest);
    }
    made.Reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, kBase.substr(1).c_str());
}

TEST(ReadServiceDetails, AStoppedServiceAndOneThatIsNotThere) {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ASSERT_TRUE(manager);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring name = L"VorliskPriorReadsSvc";
    const ServiceHandle service(CreateServiceW(manager.Get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                               SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                               (std::wstring(system) + L"\\svchost.exe").c_str(), nullptr, nullptr,
                                               nullptr, nullptr, nullptr));
    ASSERT_TRUE(service);
    const ServiceDetails details = ReadServiceDetails(name);
    EXPECT_EQ(details.running, std::optional<bool>(false));
    // Wine may refuse the delayed-start query; where it answers, the flag is off.
    EXPECT_NE(details.delayedStart, std::optional<bool>(true));
    DeleteService(service.Get());

    const ServiceDetails missing = ReadServiceDetails(L"VorliskNoSuchService");
    EXPECT_FALSE(missing.running.has_value());
    EXPECT_FALSE(missing.delayedStart.has_value());
}

TEST(WindowsSystem, AnswersTheJournalsReads) {
    const auto system = MakeWindowsSystem();
    bool missing = true;
    const auto hosts = system->ReadHostsFile(missing);
    EXPECT_TRUE(hosts.has_value());
    EXPECT_FALSE(missing);
    // The rules of a name can be listed exactly when the rule's state can be read (Wine can list
    // neither); a listing that succeeds finds none of a name that none has.
    const auto rules = system->ReadRules(L"Vorlisk no such rule");
    const TargetState state = system->ReadTarget({TargetKind::Rule, RegistryRoot::HKLM, L"Vorlisk no such rule", L""});
    EXPECT_EQ(rules.has_value(), state.kind != TargetState::Kind::Unreadable);
    if (rules) {
        EXPECT_TRUE(rules->empty());
    }
    EXPECT_EQ(system->DeepestExistingKey(RegistryRoot::HKLM, L"\\Software\\Vorlisk no such key"), std::wstring(L"\\Software"));
}

}  // namespace
}  // namespace vorlisk
