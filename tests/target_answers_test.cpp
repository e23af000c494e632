// The decisions behind the reads of services, tasks, packages, firewall rules and hibernation: every
// answer the system can give, including those Wine cannot produce (access denied, the delayed-auto
// flag, a missing package repository, a rule list, a failed power query).
#include <gtest/gtest.h>

#include "engine/model/target_answers.h"

namespace vorlisk {
namespace {

struct ServiceCase {
    ServiceAnswer answer;
    TargetState state;
};

TEST(ServiceStartState, SpellsEachStartTypeAndTellsMissingFromUnreadable) {
    const ServiceCase cases[] = {
        {{0, 0, std::nullopt}, Word(L"boot")},
        {{0, 1, std::nullopt}, Word(L"system")},
        {{0, 2, false}, Word(L"auto")},
        {{0, 2, true}, Word(L"delayed-auto")},
        {{0, 2, std::nullopt}, Word(L"auto")},  // the delay query refused, as Wine does
        {{0, 3, std::nullopt}, Word(L"demand")},
        {{0, 4, std::nullopt}, Word(L"disabled")},
        {{0, 3, true}, Word(L"demand")},  // the flag counts for automatic services only
        {{0, 5, std::nullopt}, Unreadable()},  // no start type sc knows
        {{kErrorServiceDoesNotExist, 0, std::nullopt}, NotApplicable()},
        {{kErrorAccessDenied, 0, std::nullopt}, Unreadable()},
        {{kErrorFileNotFound, 0, std::nullopt}, Unreadable()},  // only the manager's own code means "not installed"
        {{1722, 0, std::nullopt}, Unreadable()},  // RPC_S_SERVER_UNAVAILABLE
    };
    for (const ServiceCase& c : cases)
        EXPECT_EQ(Spell(ServiceStartState(c.answer)), Spell(c.state))
            << "error " << c.answer.error << " start " << c.answer.startType;
}

TEST(SplitTaskPath, GivesTheFolderFromTheRootAndTheName) {
    const struct {
        const wchar_t* path;
        TaskLocation location;
    } cases[] = {
        {L"Microsoft\\Office\\OfficeTelemetryAgentLogOn", {L"\\Microsoft\\Office", L"OfficeTelemetryAgentLogOn"}},
        {L"Microsoft\\Windows\\Windows Defender\\Windows Defender Cleanup",
         {L"\\Microsoft\\Windows\\Windows Defender", L"Windows Defender Cleanup"}},
        {L"Heartbeat", {L"\\", L"Heartbeat"}},
        {L"\\Heartbeat", {L"\\", L"Heartbeat"}},
        {L"\\Microsoft\\Office\\X", {L"\\Microsoft\\Office", L"X"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTaskPath(c.path), c.location) << testing::PrintToString(std::wstring(c.path));
}

TEST(TaskEnabledState, MissingFolderOrTaskIsNotApplicableAndEveryOtherFailureUnreadable) {
    using Step = TaskAnswer::Step;
    constexpr std::uint32_t kAccessDenied = 0x80070005, kNotImplemented = 0x80004001;
    const struct {
        TaskAnswer answer;
        TargetState state;
    } cases[] = {
        {{Step::None, 0, true}, Word(L"enabled")},
        {{Step::None, 0, false}, Word(L"disabled")},
        {{Step::Folder, kHresultFileNotFound, false}, NotApplicable()},
        {{Step::Folder, kHresultPathNotFound, false}, NotApplicable()},  // what Wine answers for a folder
        {{Step::Task, kHresultFileNotFound, false}, NotApplicable()},
        {{Step::Task, kHresultPathNotFound, false}, NotApplicable()},
        {{Step::Task, kAccessDenied, false}, Unreadable()},
        {{Step::Folder, kAccessDenied, false}, Unreadable()},
        {{Step::Connect, kHresultFileNotFound, false}, Unreadable()},  // no scheduler says nothing of the task
        {{Step::Connect, 0x80040154, false}, Unreadable()},            // REGDB_E_CLASSNOTREG
        {{Step::Enabled, kNotImplemented, false}, Unreadable()},
        {{Step::Enabled, kHresultFileNotFound, true}, Unreadable()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spell(TaskEnabledState(c.answer)), Spell(c.state))
            << "step " << static_cast<int>(c.answer.failed) << " result " << std::hex << c.answer.result;
}

TEST(PackageState, MatchesThePackageNameLikeGetAppxPackage) {
    const PackageAnswer repository{0,
                                   {
                                       L"Microsoft.BingWeather_4.25.20211.0_x64__8wekyb3d8bbwe",
                                       L"Microsoft.Windows.Photos_2019.19071.12548.0_x64__8wekyb3d8bbwe",
                                       L"microsoft.windowscommunicationsapps_16005.11629.20316.0_x64__8wekyb3d8bbwe",
                                       L"Microsoft.ZuneMusic",  // a key name without "_" is all name
                                       L"Contoso.Tools_1.0.0.0_neutral__skypeapp",  // the match is in the publisher id
                                   }};
    const struct {
        const wchar_t* pattern;
        const wchar_t* state;
    } cases[] = {
        {L"bingweather", L"installed"},                // inside the name, without regard to case
        {L"BINGWEATHER", L"installed"},
        {L"windows.photos", L"installed"},             // the dot is a dot
        {L"windowscommunicationsapps", L"installed"},
        {L"zunemusic", L"installed"},
        {L"Microsoft.BingWeather", L"installed"},      // the whole name
        {L"skypeapp", L"absent"},                      // only the name counts, not the rest of the full name
        {L"4.25", L"absent"},                          // nor the version
        {L"bingnews", L"absent"},
        {L"windows.photosx", L"absent"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spell(PackageState(repository, c.pattern)), c.state) << testing::PrintToString(std::wstring(c.pattern));
}

TEST(PackageState, AnEmptyRepositoryHasNothingAndAnUnreadableOneSaysNothing) {
    EXPECT_EQ(PackageState({0, {}}, L"bingweather"), Absent());
    // The key missing: no repository where Windows 10 keeps it, so nothing is known.
    EXPECT_EQ(PackageState({kErrorFileNotFound, {}}, L"bingweather"), Unreadable());
    EXPECT_EQ(PackageState({kErrorAccessDenied, {L"Microsoft.BingWeather_1_x64__x"}}, L"bingweather"), Unreadable());
}

TEST(RuleState, NamesMatchExactlyAndAnUnlistableFirewallIsUnreadable) {
    const std::vector<std::wstring> rules = {L"Core Networking - DNS (UDP-Out)", L"Block Incoming Connections",
                                             L"Block Incoming Connections"};
    EXPECT_EQ(RuleState(rules, L"Block Incoming Connections"), Word(L"present"));
    EXPECT_EQ(RuleState(rules, L"Block SearchUI.exe (Cortana) Inbound"), Absent());
    EXPECT_EQ(RuleState(rules, L"Block Incoming"), Absent());
    EXPECT_EQ(RuleState(std::vector<std::wstring>{}, L"Block Incoming Connections"), Absent());
    EXPECT_EQ(RuleState(std::nullopt, L"Block Incoming Connections"), Unreadable());
}

TEST(HibernationState, OnOffOrUnreadable) {
    EXPECT_EQ(HibernationState(true), Word(L"on"));
    EXPECT_EQ(HibernationState(false), Word(L"off"));
    EXPECT_EQ(HibernationState(std::nullopt), Unreadable());
}

}  // namespace
}  // namespace vorlisk
