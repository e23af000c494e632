// The question that ends a run, and the x86 build's refusal to start on a 64-bit system.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/message_box_flags.h"
#include "app/run_report.h"
#include "catalogue/catalogue.h"
#include "engine/model/start_decision.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorlisk {
namespace {

// Outcomes for the first `ticked` tweaks in run order, of which those in `failing` had a failed step.
std::vector<TweakOutcome> Outcomes(size_t ticked, const std::vector<size_t>& failing) {
    std::vector<TweakOutcome> outcomes;
    for (size_t i = 0; i < ticked; ++i) outcomes.push_back({TweaksInRunOrder()[i], {}});
    for (size_t i : failing) outcomes[i].failedSteps.push_back(L"RunHidden cmd.exe /c x");
    return outcomes;
}

std::wstring Caption(size_t runIndex) { return TweaksInRunOrder()[runIndex]->Caption; }

TEST(FinalQuestion, NothingFailedIsTheSuccessQuestion) {
    for (size_t ticked : {size_t{0}, size_t{1}, size_t{17}, size_t{144}}) {
        const FinalQuestion q = ComposeFinalQuestion(Outcomes(ticked, {}), BuildVariant::X64);
        EXPECT_EQ(q.text, L"Changes have been applied successfully.\r\nDo you want to reboot the PC now?");
        EXPECT_EQ(q.flags, kMbYesNo | kMbIconInformation | kMbSetForeground | kMbTopmost);
    }
}

TEST(FinalQuestion, FailuresAreListedInRunOrderWithAWarning) {
    const FinalQuestion q = ComposeFinalQuestion(Outcomes(5, {1, 3}), BuildVariant::X64);
    EXPECT_EQ(q.text, L"Some changes could not be applied (2 of 5 ticked tweaks):\r\n" + Caption(1) + L"\r\n" +
                          Caption(3) + L"\r\n\r\nDo you want to reboot the PC now?");
    EXPECT_EQ(q.flags, kMbYesNo | kMbIconWarning | kMbSetForeground | kMbTopmost);
}

TEST(FinalQuestion, AtMostTenCaptionsThenHowManyMore) {
    struct Case {
        size_t failed;
        size_t listed;
        std::wstring tail;
    };
    for (const Case& c : {Case{10, 10, L""}, Case{11, 10, L"\r\n\u2026 and 1 more"},
                          Case{144, 10, L"\r\n\u2026 and 134 more"}}) {
        std::vector<size_t> failing;
        for (size_t i = 0; i < c.failed; ++i) failing.push_back(i);
        const FinalQuestion q = ComposeFinalQuestion(Outcomes(144, failing), BuildVariant::X64);
        std::wstring expected =
            L"Some changes could not be applied (" + std::to_wstring(c.failed) + L" of 144 ticked tweaks):";
        for (size_t i = 0; i < c.listed; ++i) expected += L"\r\n" + Caption(i);
        expected += c.tail + L"\r\n\r\nDo you want to reboot the PC now?";
        EXPECT_EQ(q.text, expected) << c.failed;
    }
}

// A run whose journal could not be written stops where it stands: the question says so and why,
// counts every ticked tweak, and names the ticked ones that the walk never reached.
TEST(FinalQuestion, AStoppedRunSaysWhyAndNamesTheTweaksThatDidNotRun) {
    const auto captions = [](std::initializer_list<size_t> runIndexes) {
        std::wstring text;
        for (size_t i : runIndexes) text += L"\r\n" + Caption(i);
        return text;
    };
    const std::wstring stopped = L"The run stopped: its journal could not be written.";
    const std::wstring reboot = L"\r\n\r\nDo you want to reboot the PC now?";
    struct Case {
        const char* name;
        std::vector<size_t> ticked;   // run-order indexes
        size_t reached;               // how many of them the walk reached
        std::vector<size_t> failing;  // among those reached, by position
        std::wstring text;
    };
    const Case cases[] = {
        {"stopped at the fourth of seventeen",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 4, {3},
         stopped + L"\r\n\r\nSome changes could not be applied (1 of 17 ticked tweaks):" + captions({3}) +
             L"\r\n\r\nDid not run (13 of 17 ticked tweaks):" + captions({4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) +
             L"\r\n\u2026 and 3 more" + reboot},
        {"boxes far apart, an earlier failure too", {2, 40, 77, 100, 143}, 3, {0, 2},
         stopped + L"\r\n\r\nSome changes could not be applied (2 of 5 ticked tweaks):" + captions({2, 77}) +
             L"\r\n\r\nDid not run (2 of 5 ticked tweaks):" + captions({100, 143}) + reboot},
        // The last tweak's hosts change was made, but its journal could not note what it left.
        {"stopped after the last change", {0, 1, 2}, 3, {2},
         stopped + L"\r\n\r\nSome changes could not be applied (1 of 3 ticked tweaks):" + captions({2}) + reboot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunEnd end{{}, L"its journal could not be written"};
        for (size_t i : c.ticked) end.ticked.push_back(TweaksInRunOrder()[i]);
        std::vector<TweakOutcome> outcomes;
        for (size_t i = 0; i < c.reached; ++i) outcomes.push_back({end.ticked[i], {}});
        for (size_t i : c.failing) outcomes[i].failedSteps.push_back(L"SetDword (not made: the run's journal could not be written)");
        const FinalQuestion q = ComposeFinalQuestion(outcomes, BuildVariant::X64, "zh", end);
        EXPECT_EQ(q.text, c.text);
        EXPECT_EQ(q.flags, kMbYesNo | kMbIconWarning | kMbSetForeground | kMbTopmost);

        // A walk that went to its end keeps the question it always had, whatever was ticked.
        end.stoppedBecause.reset();
        EXPECT_EQ(ComposeFinalQuestion(outcomes, BuildVariant::X64, "zh", end).text,
                  ComposeFinalQuestion(outcomes, BuildVariant::X64, "zh").text);
    }
}

TEST(FinalQuestion, CaptionsFollowTheBuild) {
    const Tweak* tweak = FindTweak(L"CheckBox128");
    ASSERT_NE(tweak, nullptr);
    std::vector<TweakOutcome> outcomes{{tweak, {L"SetDword failed"}}};
    EXPECT_NE(ComposeFinalQuestion(outcomes, BuildVariant::X86).text.find(L"禁用应用程序清单收集器 \r\n"),
              std::wstring::npos);
}

// The box stays English; the captions it lists follow the interface, by default the one of the moment.
TEST(FinalQuestion, CaptionsFollowTheInterfaceLanguage) {
    std::vector<TweakOutcome> outcomes{{FindTweak(L"CheckBox121"), {L"SetDword failed"}}};
    const std::wstring english = ComposeFinalQuestion(outcomes, BuildVariant::X64, "en").text;
    EXPECT_EQ(english.rfind(L"Some changes could not be applied (1 of 1 ticked tweaks):\r\n"
                            L"Disable Windows diagnostic tracking\r\n", 0), 0u);
    EXPECT_NE(ComposeFinalQuestion(outcomes, BuildVariant::X64).text.find(L"\r\n禁用Windows诊断跟踪\r\n"),
              std::wstring::npos);
    SetInterfaceLanguage("en");
    EXPECT_EQ(ComposeFinalQuestion(outcomes, BuildVariant::X64).text, english);
    SetInterfaceLanguage("zh");
    EXPECT_THROW(SetInterfaceLanguage("fr"), std::invalid_argument);
}

#ifdef _WIN32
// The reports' own flag names carry winuser.h's values.
TEST(MessageBoxFlags, AreTheRealOnes) {
    const struct {
        const char* name;
        unsigned ours;
        UINT real;
    } flags[] = {
        {"MB_OK", kMbOk, MB_OK},
        {"MB_YESNO", kMbYesNo, MB_YESNO},
        {"MB_ICONERROR", kMbIconError, MB_ICONERROR},
        {"MB_ICONQUESTION", kMbIconQuestion, MB_ICONQUESTION},
        {"MB_ICONWARNING", kMbIconWarning, MB_ICONWARNING},
        {"MB_ICONINFORMATION", kMbIconInformation, MB_ICONINFORMATION},
        {"MB_SETFOREGROUND", kMbSetForeground, MB_SETFOREGROUND},
        {"MB_TOPMOST", kMbTopmost, MB_TOPMOST},
    };
    for (const auto& f : flags) EXPECT_EQ(f.ours, f.real) << f.name;
}
#endif

TEST(StartDecision, OnlyTheX86BuildOnA64BitSystemRefuses) {
    EXPECT_TRUE(MustRefuseStart(BuildVariant::X86, true));
    EXPECT_FALSE(MustRefuseStart(BuildVariant::X86, false));
    EXPECT_FALSE(MustRefuseStart(BuildVariant::X64, true));
    EXPECT_FALSE(MustRefuseStart(BuildVariant::X64, false));
    EXPECT_STREQ(kRun64BitVersionMessage, L"Please run the 64-bit version... Aborting");
}

// The answers a 32-bit process gets on each kind of system, and what the decision makes of them.
TEST(StartDecision, AsksTheMachineThroughWhicheverFunctionExists) {
    struct Case {
        const char* name;
        MachineAnswers answers;
        bool is64Bit;
    };
    const Case cases[] = {
        {"WOW64 on x64", {kMachineAmd64, true, kArchitectureAmd64, kArchitectureIntel}, true},
        {"WOW64 on ARM64", {kMachineArm64, true, kArchitectureArm64, kArchitectureIntel}, false},
        {"native x86", {kMachineI386, false, kArchitectureIntel, kArchitectureIntel}, false},
        {"IA-64", {kMachineIa64, true, kArchitectureIa64, kArchitectureIntel}, true},
        // IsWow64Process2 wins where it answers, even if the older queries disagree.
        {"IsWow64Process2 on x64 against a wrong native info", {kMachineAmd64, std::nullopt, kArchitectureIntel}, true},
        // Older systems: no IsWow64Process2.
        {"WOW64, no IsWow64Process2, native info missed", {std::nullopt, true, std::nullopt, kArchitectureIntel}, true},
        {"no IsWow64Process2, native info x64", {std::nullopt, false, kArchitectureAmd64, kArchitectureIntel}, true},
        {"no IsWow64Process2, native info x86", {std::nullopt, false, kArchitectureIntel, kArchitectureIntel}, false},
        {"only GetSystemInfo, x64 process", {std::nullopt, std::nullopt, std::nullopt, kArchitectureAmd64}, true},
        {"only GetSystemInfo, x86", {std::nullopt, std::nullopt, std::nullopt, kArchitectureIntel}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Is64BitMachine(c.answers), c.is64Bit) << c.name;
}

}  // namespace
}  // namespace vorlisk
