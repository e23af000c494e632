// What the tweaks leave on the machine, read back through the recording seam: target results, the
// state of a tweak, the walk's questions, and the verification of a run.
#include <gtest/gtest.h>

#include <cwctype>

#include "app/run_report.h"
#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/run/recording_system.h"
#include "engine/run/state.h"

namespace vorlisk {
namespace {

using namespace steps;

// Builds a tweak with only its control name and step lists set; the undo list defaults to empty,
// and every other field keeps its default.
Tweak MakeTweak(const wchar_t* control, ActionList apply, ActionList undo = {}) {
    Tweak t;
    t.Control = control;
    t.ApplyList = std::move(apply);
    t.UndoList = std::move(undo);
    return t;
}

// An empty name stands for the key's default value, which StepLine spells as "@".
Target Value(RegistryRoot root, std::wstring path, std::wstring name) {
    return {TargetKind::Value, root, std::move(path), std::move(name)};
}
// A hosts target uses only its kind; StepLine prints "-" for its root, path and name.
const Target kHosts{TargetKind::Hosts, RegistryRoot::HKLM, {}, {}};

// Builds string data and then overrides its type, so the same text can sit under REG_SZ,
// REG_EXPAND_SZ and the like. The cases use this to show that matching text of the wrong type does
// not count.
TargetState Typed(std::uint32_t type, const std::wstring& text) {
    RegistryData data = StringData(text);
    data.type = type;
    return ValueState(data);
}

// ---- one step's target against the machine

struct TargetCase {
    // Labels the case in failure messages.
    const char* what;
    // The single step of the tweak under test; it must reach exactly one target.
    TweakAction step;
    // The target the step is expected to report, in the step's own spelling.
    Target target;
    TargetState current;
    TargetResult expected;
};

// Type counts as well as data: a REG_QWORD holding 1 does not match a dword of 1. String data is
// compared with letter case, and one stored without its terminating NUL still matches. Each
// unreadable target gives Unreadable, and a service that is not installed gives NotApplicable.
TEST(TargetState, EachKindOfStepAgainstWhatTheMachineHolds) {
    const Target dword = Value(HKLM, L"\\Software\\Policies\\X", L"Enabled");
    const Target text = Value(HKCU, L"\\Software\\X", L"Mode");
    const TargetCase cases[] = {
        {"dword holds", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", 1), dword, ValueState(DwordData(1)), TargetResult::Yes},
        {"dword differs", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", 1), dword, ValueState(DwordData(0)), TargetResult::No},
        {"dword absent", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", 1), dword, Absent(), TargetResult::No},
        {"dword as REG_SZ", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", 1), dword, Typed(kRegSz, L"1"), TargetResult::No},
        {"dword as REG_QWORD", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", 1), dword,
         ValueState({kRegQword, std::string("\1\0\0\0\0\0\0\0", 8)}), TargetResult::No},
        {"dword unreadable", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", 1), dword, Unreadable(), TargetResult::Unreadable},
        {"negative dword holds", SetDword(HKLM, L"\\Software\\Policies\\X", L"Enabled", -1), dword,
         ValueState({kRegDword, std::string(4, '\xff')}), TargetResult::Yes},
        {"string holds", SetString(HKCU, L"\\Software\\X", L"Mode", L"Off"), text, Typed(kRegSz, L"Off"), TargetResult::Yes},
        {"string without its NUL holds", SetString(HKCU, L"\\Software\\X", L"Mode", L"Off"), text,
         ValueState({kRegSz, std::string("O\0f\0f\0", 6)}), TargetResult::Yes},
        {"string differs in case", SetString(HKCU, L"\\Software\\X", L"Mode", L"Off"), text, Typed(kRegSz, L"off"), TargetResult::No},
        {"string absent", SetString(HKCU, L"\\Software\\X", L"Mode", L"Off"), text, Absent(), TargetResult::No},
        {"string as REG_EXPAND_SZ", SetString(HKCU, L"\\Software\\X", L"Mode", L"Off"), text, Typed(kRegExpandSz, L"Off"), TargetResult::No},
        {"string unreadable", SetString(HKCU, L"\\Software\\X", L"Mode", L"Off"), text, Unreadable(), TargetResult::Unreadable},
        {"deleted value absent", DeleteValue(HKLM, L"\\Software\\Policies\\X", L"Enabled"), dword, Absent(), TargetResult::Yes},
        {"deleted value there", DeleteValue(HKLM, L"\\Software\\Policies\\X", L"Enabled"), dword, ValueState(DwordData(0)), TargetResult::No},
        {"deleted value of another type", DeleteValue(HKLM, L"\\Software\\Policies\\X", L"Enabled"), dword, Typed(kRegSz, L""), TargetResult::No},
        {"deleted value unreadable", DeleteValue(HKLM, L"\\Software\\Policies\\X", L"Enabled"), dword, Unreadable(), TargetResult::Unreadable},
        {"block added, there", AddHostsBlock(), kHosts, Word(L"present"), TargetResult::Yes},
        {"block added, absent", AddHostsBlock(), kHosts, Absent(), TargetResult::No},
        {"block added, unreadable", AddHostsBlock(), kHosts, Unreadable(), TargetResult::Unreadable},
        {"block removed, absent", RemoveHostsBlock(), kHosts, Absent(), TargetResult::Yes},
        {"block removed, there", RemoveHostsBlock(), kHosts, Word(L"present"), TargetResult::No},
        {"block removed, unreadable", RemoveHostsBlock(), kHosts, Unreadable(), TargetResult::Unreadable},
        {"service not installed", RunHidden(L"sc config S start= disabled", ServiceStart(L"S", L"disabled")),
         {TargetKind::Service, HKLM, L"S", {}}, NotApplicable(), TargetResult::NotApplicable},
    };
    // Each case gets a fresh machine, so no case sees another's targets.
    for (const TargetCase& c : cases) {
        DescribedMachine machine;
        // The machine spells the key in other letter case: Windows does not tell them apart.
        Target spelled = c.target;
        // Only the path is upper-cased. The report must still name the step's spelling, which the
        // equality check below requires.
        for (wchar_t& ch : spelled.path) ch = static_cast<wchar_t>(std::towupper(ch));
        machine.targets = {{spelled, c.current}};
        RecordingSystem system(machine);
        const Tweak tweak = MakeTweak(L"CheckBox1", {c.step});
        // Apply mode reads the tweak against its ApplyList.
        const TweakStatus status = ReadTweakStatus(tweak, RunMode::Apply, system);
        ASSERT_EQ(status.targets.size(), 1u) << c.what;
        EXPECT_TRUE(status.targets[0].target == c.target) << c.what;
        EXPECT_EQ(status.targets[0].result, c.expected) << c.what;
    }
}

// ---- the tweak's state from its targets' results

TEST(TweakState, FromTheResultsOfItsTargets) {
    using R = TargetResult;
    // Unreadable and NotApplicable results are ignored whenever a Yes or No is present. All Yes
    // gives Applied, all No gives NotApplied, and a mix gives Partly. When only unreadable and n/a
    // results remain, a single Unreadable is enough for Unknown. An empty list, or one of only n/a
    // results, gives NotApplicable.
    const struct {
        std::vector<R> results;
        TweakState expected;
    } cases[] = {
        {{R::Yes}, TweakState::Applied},
        {{R::Yes, R::Yes, R::Unreadable, R::NotApplicable}, TweakState::Applied},
        {{R::No}, TweakState::NotApplied},
        {{R::No, R::Unreadable, R::NotApplicable}, TweakState::NotApplied},
        {{R::Yes, R::No}, TweakState::Partly},
        {{R::No, R::Unreadable, R::Yes}, TweakState::Partly},
        {{R::Unreadable}, TweakState::Unknown},
        {{R::NotApplicable, R::Unreadable}, TweakState::Unknown},
        {{}, TweakState::NotApplicable},
        {{R::NotApplicable, R::NotApplicable}, TweakState::NotApplicable},
    };
    for (const auto& c : cases) EXPECT_EQ(StateOf(c.results), c.expected) << testing::PrintToString(c.results.size());
    // These are the spellings the CLI prints in its state column.
    EXPECT_STREQ(StateName(TweakState::NotApplied), L"not-applied");
    EXPECT_STREQ(StateName(TweakState::NotApplicable), L"n/a");
}

TEST(TweakState, ReadsAgainstTheUndoListWhenAskedAndTheLastWantedStateCounts) {
    const Target a = Value(HKCU, L"\\K", L"A");
    // The apply list sets A and, inside a guard, B. The undo list deletes A and then sets "\k" "a"
    // to 7, which names the same target in other letter case.
    Tweak tweak = MakeTweak(L"CheckBox1", {SetDword(HKCU, L"\\K", L"A", 1), Guarded({SetDword(HKCU, L"\\K", L"B", 1)})},
                            {DeleteValue(HKCU, L"\\K", L"A"), SetDword(HKCU, L"\\k", L"a", 7)});
    DescribedMachine machine;
    // Only A is described, holding 1, so B reads as absent.
    machine.targets = {{a, ValueState(DwordData(1))}};
    RecordingSystem system(machine);

    const TweakStatus applied = ReadTweakStatus(tweak, RunMode::Apply, system);
    // The guarded step's target is read too, which is why there are two targets.
    EXPECT_EQ(applied.state, TweakState::Partly);  // A holds, B is absent
    ASSERT_EQ(applied.targets.size(), 2u);

    // The undo list reaches A twice: one line, wanting what the last step leaves.
    const TweakStatus undone = ReadTweakStatus(tweak, RunMode::Undo, system);
    // Both undo steps collapse into one target line, keyed without regard to letter case.
    ASSERT_EQ(undone.targets.size(), 1u);
    EXPECT_EQ(Spell(undone.targets[0].wanted), L"REG_DWORD:7");
    // The last undo step wants 7 while the machine holds 1, so the earlier delete is not what is
    // checked.
    EXPECT_EQ(undone.state, TweakState::NotApplied);

    // Without an undo list the apply list is read in both modes.
    tweak.SameInBothModes = true;
    EXPECT_EQ(ReadTweakStatus(tweak, RunMode::Undo, system).targets.size(), 2u);
}

// The idle recording machine describes nothing, so every condition that asks about a running image
// fails on it.
TEST(TweakState, CatalogueTweaksWithoutTargetsOrWithAnUnmetConditionAreNotApplicable) {
    RecordingSystem idle;
    EXPECT_EQ(ReadTweakStatus(*FindTweak(L"CheckBox112"), RunMode::Apply, idle).state, TweakState::NotApplicable);
    EXPECT_EQ(ReadTweakStatus(*FindTweak(L"CheckBox114"), RunMode::Apply, idle).state, TweakState::NotApplicable);

    DescribedMachine searching;
    searching.runningImages = {L"C:\\Windows\\SystemApps\\Cortana\\SearchUI.exe"};
    RecordingSystem withSearch(searching);
    // Once SearchUI.exe runs, CheckBox114 becomes applicable, so its n/a on the idle machine came
    // from its unmet condition.
    const TweakStatus rules = ReadTweakStatus(*FindTweak(L"CheckBox114"), RunMode::Apply, withSearch);
    EXPECT_EQ(rules.state, TweakState::NotApplied);
    ASSERT_EQ(rules.targets.size(), 2u);
    // The line holds, tab-separated: kind, root (or "-"), path (here the rule's name), value name
    // (or "-"), now, wanted and result.
    EXPECT_EQ(ToUtf8(StepLine(rules.targets[0])),
              "\trule\t-\tBlock SearchUI.exe (Cortana) Inbound\t-\tabsent\tpresent\tno");
}

// Recurses into both branches of every step, whatever its kind, so KeyExists conditions nested
// inside guards and other conditions are collected too.
void CollectKeys(const ActionList& list, std::vector<std::wstring>& keys) {
    for (const TweakAction& a : list) {
        if (a.kind == ActionKind::If && a.condition.kind == ConditionKind::KeyExists) keys.push_back(a.condition.arg);
        CollectKeys(a.steps, keys);
        CollectKeys(a.otherwise, keys);
    }
}

// The walk of a state read asks exactly the questions a run asks, in the same order, and no action.
TEST(TweakState, AsksTheQuestionsOfARunAndCallsNoAction) {
    // The first machine is the default. The second is 32-bit with another Windows folder. On the
    // third, SearchUI.exe runs and every asked key exists, so together they drive both sides of
    // each kind of question.
    std::vector<DescribedMachine> machines(3);
    machines[1].is64BitOs = false;
    machines[1].windowsDir = L"D:\\Win";
    machines[2].runningImages = {L"C:\\Windows\\SystemApps\\SearchUI.exe"};
    // Every HKCU key the catalogue asks about exists on the third machine.
    for (const Tweak* tweak : TweaksInRunOrder())
        for (const ActionList* list : {&tweak->ApplyList, &tweak->UndoList}) CollectKeys(*list, machines[2].existingHkcuKeys);
    // Guards the premise: if the catalogue asked about no keys, the third machine would not differ
    // from the first on keys.
    ASSERT_FALSE(machines[2].existingHkcuKeys.empty());
    for (std::size_t m = 0; m < machines.size(); ++m) {
        for (const bool undo : {false, true}) {
            for (const Tweak* tweak : TweaksInRunOrder()) {
                // Each walk gets its own recording system, so each call list holds only that
                // walk's calls.
                RecordingSystem run(machines[m]), read(machines[m]);
                RunObserver observer;
                // Every tweak counts as ticked, so RunTweaks carries it out instead of skipping
                // it.
                observer.isTicked = [](const Tweak&) { return true; };
                RunTweaks({tweak}, run, observer, undo ? RunMode::Undo : RunMode::Apply);
                ReadTweakStatus(*tweak, undo ? RunMode::Undo : RunMode::Apply, read);
                std::vector<std::wstring> asked;
                // Keeps only the question calls of the run and drops its actions. The read must
                // produce exactly this list, so any action it called would make the lists differ.
                for (const RecordedCall& call : run.Calls())
                    if (call.operation == L"Is64BitOs" || call.operation == L"KeyExists" ||
                        call.operation == L"FindRunningImagePath" || call.operation == L"GetWindowsDir")
                        asked.push_back(call.Line());
                std::vector<std::wstring> readCalls;
                for (const RecordedCall& call : read.Calls()) readCalls.push_back(call.Line());
                // The comparison checks order as well as content, for each tweak, mode and
                // machine.
                EXPECT_EQ(readCalls, asked) << ToUtf8(tweak->Control) << (undo ? " undo" : " apply") << " machine " << m;
            }
        }
    }
}

TEST(TweakState, StepLinesSpellTheDefaultValueAndNonAsciiData) {
    // The current data is non-ASCII REG_SZ text under the default value; the wanted data is an
    // empty string.
    const TargetReading defaultValue{Value(HKLM, L"\\SOFTWARE\\Classes\\X", L""), Typed(kRegSz, L"关闭 ü"),
                                     ValueState(StringData(L"")), TargetResult::No};
    // The empty name prints as "@", the data is converted to UTF-8, and an empty wanted string
    // leaves "REG_SZ:" with nothing after it.
    EXPECT_EQ(ToUtf8(StepLine(defaultValue)), "\tvalue\tHKLM\t\\SOFTWARE\\Classes\\X\t@\tREG_SZ:关闭 ü\tREG_SZ:\tno");
    const TargetReading binary{Value(HKCU, L"\\K", L"Wert ä"), ValueState({kRegBinary, std::string("\x01\xab", 2)}),
                               Absent(), TargetResult::No};
    // Binary data prints as lower-case hex byte pairs ("01ab"), and a missing value as "absent".
    EXPECT_EQ(ToUtf8(StepLine(binary)), "\tvalue\tHKCU\t\\K\tWert ä\tREG_BINARY:01ab\tabsent\tno");
    const TargetReading hosts{kHosts, Unreadable(), Word(L"present"), TargetResult::Unreadable};
    // An unreadable current state prints as "?" in the now column, and the result as "unreadable".
    EXPECT_EQ(ToUtf8(StepLine(hosts)), "\thosts\t-\t-\t-\t?\tpresent\tunreadable");
    const TargetReading hibernation{{TargetKind::Hibernation, HKLM, {}, {}}, Word(L"on"), Word(L"off"), TargetResult::No};
    // Hibernation has no root, path or name, so all three columns print "-".
    EXPECT_EQ(ToUtf8(StepLine(hibernation)), "\thibernation\t-\t-\t-\ton\toff\tno");
}

// ---- verification of a run

struct Verified {
    std::vector<TweakOutcome> outcomes;
    // Uses at() so that asking for a tweak outside the run throws instead of reading past the end.
    std::vector<std::wstring> Failed(std::size_t i) const { return outcomes.at(i).failedSteps; }
};

// Runs the tweaks on a recording machine (whose actions change nothing, so it stays as described),
// with the given calls failing, then verifies the run against that machine.
Verified RunAndVerify(const std::vector<Tweak>& tweaks, const DescribedMachine& machine,
                      const std::vector<std::size_t>& failingCalls = {}) {
    RecordingSystem system(machine);
    // Indices count the recording system's calls across the whole run, not within one tweak.
    for (std::size_t call : failingCalls) system.Inject(call, RecordingSystem::Injection::Fail);
    std::vector<const Tweak*> order;
    for (const Tweak& t : tweaks) order.push_back(&t);
    RunObserver observer;
    observer.isTicked = [](const Tweak&) { return true; };
    std::vector<TweakOutcome> outcomes = RunTweaks(order, system, observer, RunMode::Apply);
    // Counted before verifying, so the check below catches any call that VerifyRun adds.
    const std::size_t calls = system.Calls().size();
    Verified v{VerifyRun(std::move(outcomes), system)};
    EXPECT_EQ(system.Calls().size(), calls);  // reading back is no call of a plan
    return v;
}

using Steps = std::vector<std::wstring>;

TEST(VerifyRun, AStepThatTookEffectButDoesNotHoldFails) {
    DescribedMachine machine;
    // A was put back to 0 while its step wants 1. B already holds 1, the hosts block is absent,
    // and the service starts on demand.
    machine.targets = {{Value(HKLM, L"\\P", L"A"), ValueState(DwordData(0))},  // a policy put it back
                       {Value(HKLM, L"\\P", L"B"), ValueState(DwordData(1))},
                       {kHosts, Absent()},
                       {{TargetKind::Service, HKLM, L"Svc", {}}, Word(L"demand")}};
    const Verified v = RunAndVerify(
        {MakeTweak(L"CheckBox1", {SetDword(HKLM, L"\\P", L"A", 1), SetDword(HKLM, L"\\P", L"B", 1)}),
         MakeTweak(L"CheckBox2", {AddHostsBlock()}),
         MakeTweak(L"CheckBox3", {Guarded({RunHidden(L"sc stop Svc", Scope::Machine),
                                           RunHidden(L"sc config Svc start= disabled", ServiceStart(L"Svc", L"disabled"))})})},
        machine);
    // B is not listed because it holds. A's failure line appends what it reads back and what was
    // wanted.
    EXPECT_EQ(v.Failed(0), (Steps{LR"(SetDword HKLM\P "A" = 1 (reads back REG_DWORD:0, wanted REG_DWORD:1))"}));
    EXPECT_EQ(v.Failed(1), (Steps{L"AddHostsBlock (reads back absent, wanted present)"}));
    // "sc stop Svc" has no target and its call succeeded, so only the config step, whose service
    // reads "demand", fails.
    EXPECT_EQ(v.Failed(2), (Steps{L"RunHidden sc config Svc start= disabled (reads back demand, wanted disabled)"}));

    const FinalQuestion question = ComposeFinalQuestion(v.outcomes, BuildVariant::X64);
    // The comparison with 0 checks for a prefix: all three ticked tweaks have a failed step.
    EXPECT_EQ(question.text.rfind(L"Some changes could not be applied (3 of 3 ticked tweaks):", 0), 0u);
}

TEST(VerifyRun, UnreadableAndNotApplicableTargetsFailNothing) {
    DescribedMachine machine;
    machine.targets = {{Value(HKLM, L"\\P", L"A"), Unreadable()}};  // services are not installed by default
    const Verified v = RunAndVerify(
        {MakeTweak(L"CheckBox1", {SetDword(HKLM, L"\\P", L"A", 1),
                                  RunHidden(L"sc config Svc start= disabled", ServiceStart(L"Svc", L"disabled"))})},
        machine);
    // Neither an unreadable value nor an uninstalled service can be confirmed, yet neither fails
    // the tweak.
    EXPECT_TRUE(v.Failed(0).empty());
}

TEST(VerifyRun, ATweakWhoseTargetsHoldIsNotReportedForItsCommands) {
    DescribedMachine machine;
    // The service is already disabled and A already holds 1, which is why the first tweak's failed
    // calls are forgiven.
    machine.targets = {{{TargetKind::Service, HKLM, L"Svc", {}}, Word(L"disabled")},
                       {Value(HKLM, L"\\P", L"A"), ValueState(DwordData(1))}};
    // Calls: 0 sc stop, 1 sc config, 2 SetDword (first tweak); 3 sc stop (second tweak); 4 sc config (third).
    const Verified v = RunAndVerify(
        {MakeTweak(L"CheckBox1", {Guarded({RunHidden(L"sc stop Svc", Scope::Machine),
                                           RunHidden(L"sc config Svc start= disabled", ServiceStart(L"Svc", L"disabled"))}),
                                  SetDword(HKLM, L"\\P", L"A", 1)}),
         MakeTweak(L"CheckBox2", {RunHidden(L"sc stop Other", Scope::Machine)}),
         MakeTweak(L"CheckBox3", {RunHidden(L"sc config Gone start= disabled", ServiceStart(L"Gone", L"disabled"))})},
        machine, {0, 1, 3, 4});
    EXPECT_TRUE(v.Failed(0).empty());  // both commands failed to start, but all it wants holds
    EXPECT_EQ(v.Failed(1), (Steps{L"RunHidden sc stop Other"}));  // no target: its own result counts
    EXPECT_EQ(v.Failed(2), (Steps{L"RunHidden sc config Gone start= disabled"}));  // n/a does not hold
}

TEST(VerifyRun, TheLastStepOfTheRunDecidesWhatATargetMustHold) {
    // Two tweaks of one run set the same value; the second one's value is what must stay.
    const std::vector<Tweak> tweaks = {MakeTweak(L"CheckBox1", {SetDword(HKCU, L"\\K", L"V", 1)}),
                                       MakeTweak(L"CheckBox2", {SetDword(HKCU, L"\\k", L"v", 0)})};
    // The machine holds 0, the second tweak's value. The first tweak, which wants 1, is not failed
    // for it.
    DescribedMachine holds;
    holds.targets = {{Value(HKCU, L"\\K", L"V"), ValueState(DwordData(0))}};
    const Verified ok = RunAndVerify(tweaks, holds);
    EXPECT_TRUE(ok.Failed(0).empty());
    EXPECT_TRUE(ok.Failed(1).empty());

    DescribedMachine reverted;
    reverted.targets = {{Value(HKCU, L"\\K", L"V"), ValueState(DwordData(1))}};
    const Verified bad = RunAndVerify(tweaks, reverted);
    // The failure names the step that decides the target, in that step's own spelling of key and
    // value.
    EXPECT_EQ(bad.Failed(1), (Steps{LR"(SetDword HKCU\k "v" = 0 (reads back REG_DWORD:1, wanted REG_DWORD:0))"}));
}

TEST(VerifyRun, AStepThatDidNotTakeEffectStaysFailedUnlessItsTargetHolds) {
    DescribedMachine machine;
    // Only "Already" is described. "Denied" reads as absent.
    machine.targets = {{Value(HKLM, L"\\P", L"Already"), ValueState(DwordData(1))}};
    const Verified v = RunAndVerify(
        {MakeTweak(L"CheckBox1", {SetDword(HKLM, L"\\P", L"Already", 1), SetDword(HKLM, L"\\P", L"Denied", 1)})},
        machine, {0, 1});
    // "Already" failed but its target holds, so it is dropped. "Denied" neither ran nor holds, so
    // it stays as the bare step line, with no read-back note.
    EXPECT_EQ(v.Failed(0), (Steps{LR"(SetDword HKLM\P "Denied" = 1)"}));
}

}  // namespace
}  // namespace vorlisk
