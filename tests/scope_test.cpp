// The machine and user parts of the catalogue: each step's scope, the tweaks that have both, and
// runs and status reads of one part against the whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/model/scope.h"
#include "engine/run/recording_system.h"
#include "engine/run/run.h"
#include "engine/run/state.h"

namespace vorlisk {
namespace {

using namespace steps;

// Every step of a list, groups opened (both branches of a condition), with the step before it in
// its own list (nullptr for the first).
void ForEachStep(const ActionList& list, const std::function<void(const TweakAction&, const TweakAction*)>& visit) {
    const TweakAction* before = nullptr;
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::If || a.kind == ActionKind::Guarded) {
            ForEachStep(a.steps, visit);
            ForEachStep(a.otherwise, visit);
        } else {
            visit(a, before);
        }
        before = &a;
    }
}

std::wstring Command(const TweakAction& a) { return a.text.before + a.text.after; }

// A tweak whose both lists hold steps of both kinds has a part in each scope.
TEST(ScopeCatalogue, TheseTweaksHaveAMachineAndAUserPart) {
    std::vector<std::wstring> both;
    for (const Tweak* tweak : TweaksInRunOrder())
        if (HoldsStepIn(*tweak, Scope::Machine) && HoldsStepIn(*tweak, Scope::User)) both.push_back(tweak->Control);
    const std::vector<std::wstring> expected{L"CheckBox10", L"CheckBox26", L"CheckBox27", L"CheckBox29",
                                             L"CheckBox31", L"CheckBox44", L"CheckBox64", L"CheckBox65",
                                             L"CheckBox100", L"CheckBox109", L"CheckBox110", L"CheckBox111"};
    EXPECT_EQ(both, expected);
    for (const Tweak* tweak : TweaksInRunOrder())
        EXPECT_TRUE(HoldsStepIn(*tweak, Scope::Machine) || HoldsStepIn(*tweak, Scope::User)) << ToUtf8(tweak->Control);
}

// The scope each step carries, judged from what the step visibly does: its registry root, its
// target or effect, the program its command line starts; a pause follows the step before it.
TEST(ScopeCatalogue, EveryStepActsForWhatItChanges) {
    // Commands without a target: the program they start decides.
    const std::pair<const wchar_t*, Scope> commands[] = {
        {L"cmd.exe /c sc start ", Scope::Machine},
        {L"cmd.exe /c taskkill ", Scope::User},
        {L"explorer.exe", Scope::User},
        {L"OneDriveSetup.exe", Scope::User},
    };
    const std::map<TargetKind, Scope> targets{
        {TargetKind::Hosts, Scope::Machine}, {TargetKind::Service, Scope::Machine},
        {TargetKind::Task, Scope::Machine},  {TargetKind::Rule, Scope::Machine},
        {TargetKind::Hibernation, Scope::Machine}, {TargetKind::Package, Scope::User},
    };
    int pausesInLists = 0;
    for (const Tweak* tweak : TweaksInRunOrder()) {
        const bool oneDrive = tweak->Control == L"CheckBox8";  // the user's removal, every step of it
        for (const ActionList* list : {&tweak->ApplyList, &tweak->UndoList}) {
            ForEachStep(*list, [&](const TweakAction& a, const TweakAction* before) {
                const std::string where = ToUtf8(tweak->Control + L" " + DescribeAction(a, Command(a)));
                std::optional<Scope> expected;
                switch (a.kind) {
                case ActionKind::SetDword:
                case ActionKind::SetString:
                case ActionKind::DeleteValue: expected = a.root == HKLM ? Scope::Machine : Scope::User; break;
                case ActionKind::AddHostsBlock:
                case ActionKind::RemoveHostsBlock: expected = Scope::Machine; break;
                case ActionKind::KillProcessByName: expected = Scope::User; break;
                case ActionKind::Pause:
                    ++pausesInLists;
                    ASSERT_NE(before, nullptr) << where << ": a pause first in its list follows nothing";
                    expected = before->scope;
                    break;
                case ActionKind::RunHidden:
                    if (a.changes && a.changes->target.kind == TargetKind::Value)
                        expected = a.changes->target.root == HKLM ? Scope::Machine : Scope::User;
                    else if (a.changes) expected = targets.at(a.changes->target.kind);
                    else if (a.effect) expected = a.effect->kind == CommandEffect::Kind::StopsService ? Scope::Machine : Scope::User;
                    else
                        for (const auto& [program, scope] : commands)
                            if (Command(a).find(program) != std::wstring::npos) expected = scope;
                    break;
                default: break;
                }
                ASSERT_TRUE(expected.has_value()) << where << ": no rule says whom it acts for";
                EXPECT_EQ(a.scope, *expected) << where;
                if (oneDrive) {
                    EXPECT_EQ(a.scope, Scope::User) << where;
                }
            });
        }
    }
    EXPECT_GT(pausesInLists, 0);  // the rule for pauses was reached
}

// ---- runs of one part against the whole run

struct Described {
    const char* name;
    DescribedMachine machine;
};

const Described kMachines[] = {
    {"x64, nothing running", {}},
    {"x86, search running, Edge key present",
     {false, L"D:\\Windows", {LR"(C:\Windows\SystemApps\Microsoft.Windows.Cortana_cw5n1h2txyewy\SearchUI.exe)"},
      {LR"(\SOFTWARE\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\Main)"}}},
};

// The calls of a run of every box, by box, in order.
std::map<std::wstring, std::vector<std::wstring>> CallsByBox(const DescribedMachine& machine, RunMode mode,
                                                             std::optional<Scope> scope) {
    RecordingSystem recorder(machine);
    RunObserver observer;
    observer.isTicked = [](const Tweak&) { return true; };
    observer.beforeTweak = [&](const Tweak& t) { recorder.SetCurrentTweak(t.Control); };
    RunTweaks(TweaksInRunOrder(), recorder, observer, mode, nullptr, scope);
    std::map<std::wstring, std::vector<std::wstring>> calls;
    for (const RecordedCall& call : recorder.Calls()) calls[call.tweak].push_back(call.Line());
    return calls;
}

bool IsQuery(const std::wstring& line) {
    for (const wchar_t* query : {L"\tIs64BitOs", L"\tKeyExists", L"\tFindRunningImagePath", L"\tGetWindowsDir"})
        if (line.find(query) != std::wstring::npos) return true;
    return false;
}

// The machine and user parts of a run, together, are the whole run: every step of the whole in
// exactly one part, in the same order; a query in every part that asks it; the tail in each part.
TEST(ScopeRun, MachineAndUserPartsMakeUpTheWholeRun) {
    for (const Described& described : kMachines) {
        for (const RunMode mode : {RunMode::Apply, RunMode::Undo}) {
            const std::string run = std::string(described.name) + (mode == RunMode::Undo ? ", undo" : ", apply");
            auto all = CallsByBox(described.machine, mode, std::nullopt);
            auto machine = CallsByBox(described.machine, mode, Scope::Machine);
            auto user = CallsByBox(described.machine, mode, Scope::User);
            for (const Tweak* tweak : TweaksInRunOrder()) {
                const std::string box = run + ", " + ToUtf8(tweak->Control);
                std::vector<std::wstring> whole = all[tweak->Control];
                std::vector<std::wstring> parts[2] = {machine[tweak->Control], user[tweak->Control]};
                const bool holds[2] = {HoldsStepIn(*tweak, Scope::Machine), HoldsStepIn(*tweak, Scope::User)};
                // The tail closes every part there is, and is set aside.
                const std::size_t tail = tweak->TailList.size();
                ASSERT_GE(whole.size(), tail) << box;
                for (int p = 0; p < 2; ++p) {
                    if (!holds[p]) {
                        EXPECT_TRUE(parts[p].empty()) << box << " has no part in scope " << p;
                        continue;
                    }
                    ASSERT_GE(parts[p].size(), tail) << box;
                    EXPECT_TRUE(std::equal(whole.end() - tail, whole.end(), parts[p].end() - tail)) << box;
                    parts[p].resize(parts[p].size() - tail);
                }
                whole.resize(whole.size() - tail);

                std::size_t next[2] = {0, 0};
                for (const std::wstring& line : whole) {
                    bool matches[2];
                    for (int p = 0; p < 2; ++p) matches[p] = next[p] < parts[p].size() && parts[p][next[p]] == line;
                    if (IsQuery(line)) {
                        EXPECT_TRUE(matches[0] || matches[1]) << box << ": no part asks " << ToUtf8(line);
                    } else {
                        EXPECT_NE(matches[0], matches[1]) << box << ": " << ToUtf8(line)
                                                          << (matches[0] ? " is in both parts" : " is in neither part");
                    }
                    for (int p = 0; p < 2; ++p) next[p] += matches[p] ? 1 : 0;
                }
                EXPECT_EQ(next[0], parts[0].size()) << box << ": the machine part holds calls the whole run does not";
                EXPECT_EQ(next[1], parts[1].size()) << box << ": the user part holds calls the whole run does not";
            }
        }
    }
}

// A part keeps the queries around its steps: a condition is asked in the user part although the
// branch it chooses holds machine steps only.
TEST(ScopeRun, APartKeepsTheConditionsOfItsTweak) {
    const Tweak tweak{.Control = L"CheckBox1",
                      .ApplyList = {SetDword(HKCU, L"\\Software\\U", L"A", 1),
                                    If(Is64BitOs(), {SetDword(HKLM, L"\\Software\\M", L"B", 1)}),
                                    Guarded({RunHidden(L"sc stop S", StopsService(L"S")), Pause(10)})},
                      .TailList = {Pause(25)}};
    const auto calls = [&](std::optional<Scope> scope) {
        RecordingSystem recorder;
        RunObserver observer;
        observer.isTicked = [](const Tweak&) { return true; };
        RunTweaks({&tweak}, recorder, observer, RunMode::Apply, nullptr, scope);
        std::vector<std::wstring> lines;
        for (const RecordedCall& call : recorder.Calls()) lines.push_back(call.Line());
        return lines;
    };
    EXPECT_EQ(calls(Scope::User), (std::vector<std::wstring>{L"\tSetDword\tHKCU\t\\Software\\U\tA\t1", L"\tIs64BitOs",
                                                             L"\tPause\t25"}));
    EXPECT_EQ(calls(Scope::Machine),
              (std::vector<std::wstring>{L"\tIs64BitOs", L"\tSetDword\tHKLM\t\\Software\\M\tB\t1",
                                         L"\tRunHidden\tsc stop S", L"\tPause\t10", L"\tPause\t25"}));
}

// status of one part reads only that part's targets; a tweak without a part there reads none.
TEST(ScopeStatus, ReadsOnlyThePartAsked) {
    const Tweak& edge = *FindTweak(L"CheckBox65");  // EnabledV9 below HKCU and below HKLM
    RecordingSystem machine;
    const auto roots = [&](std::optional<Scope> scope) {
        std::wstring found;
        for (const TargetReading& reading : ReadTweakStatus(edge, RunMode::Apply, machine, scope).targets)
            found += RootName(reading.target.root);
        return found;
    };
    EXPECT_EQ(roots(std::nullopt), L"HKCUHKLM");
    EXPECT_EQ(roots(Scope::User), L"HKCU");
    EXPECT_EQ(roots(Scope::Machine), L"HKLM");
    const TweakStatus none = ReadTweakStatus(*FindTweak(L"CheckBox124"), RunMode::Apply, machine, Scope::User);
    EXPECT_TRUE(none.targets.empty());
    EXPECT_EQ(none.state, TweakState::NotApplicable);
    EXPECT_TRUE(machine.Calls().empty());  // reads only
}

}  // namespace
}  // namespace vorlisk
