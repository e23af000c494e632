// The walk of a run: order, modes, tails, guarded groups, conditions and reported failures,
// exercised on small fixture tweaks through the recording seam.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/base/text.h"
#include "engine/run/recording_system.h"
#include "engine/run/run.h"

namespace vorlisk {
namespace {

using namespace steps;

// Builds a fixture tweak from its control name and its apply, undo and tail lists; all other
// fields keep their defaults, so SameInBothModes stays off unless a test sets it.
Tweak MakeTweak(const wchar_t* control, ActionList apply, ActionList undo, ActionList tail = {}) {
    Tweak t;
    t.Control = control;
    t.ApplyList = std::move(apply);
    t.UndoList = std::move(undo);
    t.TailList = std::move(tail);
    return t;
}

// Pairs fixture tweaks with the set of ticked control names and a RecordingSystem built from the
// described machine, so one object both drives a run and holds the calls it made.
struct Walk {
    std::vector<Tweak> tweaks;
    std::set<std::wstring> ticked;
    RecordingSystem system;

    // Every tweak starts ticked; tests untick by erasing from `ticked` or assigning a new set.
    explicit Walk(std::vector<Tweak> t, DescribedMachine machine = {}) : tweaks(std::move(t)), system(machine) {
        for (const Tweak& tweak : tweaks) ticked.insert(tweak.Control);
    }

    // The run order is the vector order, taken as pointers into `tweaks`, which must not be
    // resized while the run is going. `isTicked` reads the set at each call rather than copying
    // it, and an empty `stopRequested` is passed through as it stands.
    std::vector<TweakOutcome> Run(bool undo, std::function<bool()> stopRequested = {}) {
        std::vector<const Tweak*> order;
        for (const Tweak& t : tweaks) order.push_back(&t);
        RunObserver observer;
        observer.isTicked = [&](const Tweak& t) { return ticked.count(t.Control) != 0; };
        // The recorded lines are expected to begin with the current control name, as in
        // "CheckBox1\tPause\t100", so the system is told the tweak before its steps run.
        observer.beforeTweak = [&](const Tweak& t) { system.SetCurrentTweak(t.Control); };
        observer.stopRequested = std::move(stopRequested);
        return RunTweaks(order, system, observer, undo ? RunMode::Undo : RunMode::Apply);
    }

    // Each recorded call's line is converted to UTF-8 so that expectations can be written as
    // narrow string literals.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const RecordedCall& call : system.Calls()) lines.push_back(ToUtf8(call.Line()));
        return lines;
    }
};

using Lines = std::vector<std::string>;

// In undo mode CheckBox1 runs its undo list, and in both modes its tail follows whichever list
// ran.
TEST(RunWalk, ChoosesTheListByModeAndRunsTheTailAfterIt) {
    auto fixture = [] {
        return std::vector<Tweak>{
            MakeTweak(L"CheckBox1", {RunHidden(L"apply 1", Scope::Machine)}, {RunHidden(L"undo 1", Scope::Machine)}, {Pause(100)}),
            MakeTweak(L"CheckBox2", {RunHidden(L"apply 2", Scope::Machine)}, {}),
        };
    };
    std::vector<Tweak> tweaks = fixture();
    // CheckBox2 has an empty undo list, yet with this flag its apply step is recorded in the undo
    // run too.
    tweaks[1].SameInBothModes = true;
    Walk apply(tweaks);
    apply.Run(false);
    EXPECT_EQ(apply.Lines(), (Lines{"CheckBox1\tRunHidden\tapply 1", "CheckBox1\tPause\t100",
                                    "CheckBox2\tRunHidden\tapply 2"}));
    Walk undo(tweaks);
    undo.Run(true);
    EXPECT_EQ(undo.Lines(), (Lines{"CheckBox1\tRunHidden\tundo 1", "CheckBox1\tPause\t100",
                                   "CheckBox2\tRunHidden\tapply 2"}));
}

// The unticked tweak records neither its steps nor its tail, and it gets no outcome: outcomes hold
// only ticked tweaks.
TEST(RunWalk, UntickedTweakRunsNothingNotEvenItsTail) {
    Walk walk({MakeTweak(L"CheckBox1", {RunHidden(L"a", Scope::Machine)}, {}, {Pause(25)}),
               MakeTweak(L"CheckBox2", {RunHidden(L"b", Scope::Machine)}, {}, {Pause(25)})});
    walk.ticked.erase(L"CheckBox1");
    const auto outcomes = walk.Run(false);
    EXPECT_EQ(walk.Lines(), (Lines{"CheckBox2\tRunHidden\tb", "CheckBox2\tPause\t25"}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].tweak->Control, L"CheckBox2");
}

// The ticked state is read when the walk reaches each box, not snapshotted at the start:
// CheckBox1's afterTweak ticks CheckBox2, and CheckBox2 then runs.
TEST(RunWalk, ReadsEachTickedStateWhenItReachesTheBox) {
    Walk walk({MakeTweak(L"CheckBox1", {RunHidden(L"a", Scope::Machine)}, {}), MakeTweak(L"CheckBox2", {RunHidden(L"b", Scope::Machine)}, {})});
    walk.ticked = {L"CheckBox1"};
    std::vector<const Tweak*> order{&walk.tweaks[0], &walk.tweaks[1]};
    RunObserver observer;
    // Ticking a later box while the run is under way changes what this run does.
    observer.isTicked = [&](const Tweak& t) { return walk.ticked.count(t.Control) != 0; };
    observer.afterTweak = [&](const TweakOutcome&) { walk.ticked.insert(L"CheckBox2"); };
    observer.beforeTweak = [&](const Tweak& t) { walk.system.SetCurrentTweak(t.Control); };
    RunTweaks(order, walk.system, observer, RunMode::Apply);
    EXPECT_EQ(walk.Lines(), (Lines{"CheckBox1\tRunHidden\ta", "CheckBox2\tRunHidden\tb"}));
}

// Inject counts recorded calls from 0, so index 1 is "second". Its throw is dropped by the group,
// "third" is skipped, and "after group" and the tail still run, with no failed step reported.
TEST(RunWalk, GuardedGroupDropsAnErrorAndSkipsOnlyTheRestOfTheGroup) {
    Walk walk({MakeTweak(L"CheckBox1",
                         {Guarded({RunHidden(L"first", Scope::Machine), RunHidden(L"second", Scope::Machine), RunHidden(L"third", Scope::Machine)}),
                          RunHidden(L"after group", Scope::Machine)},
                         {}, {Pause(25)})});
    walk.system.Inject(1, RecordingSystem::Injection::Throw);
    const auto outcomes = walk.Run(false);
    EXPECT_EQ(walk.Lines(), (Lines{"CheckBox1\tRunHidden\tfirst", "CheckBox1\tRunHidden\tsecond",
                                   "CheckBox1\tRunHidden\tafter group", "CheckBox1\tPause\t25"}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].failedSteps.empty());
}

// Fail marks a step that did not take effect rather than throwing. The group goes on to "second",
// and the step is reported as "RunHidden missing.exe".
TEST(RunWalk, GuardedGroupGoesOnAfterAStepThatCouldNotStart) {
    Walk walk({MakeTweak(L"CheckBox1", {Guarded({RunHidden(L"missing.exe", Scope::Machine), RunHidden(L"second", Scope::Machine)})}, {})});
    walk.system.Inject(0, RecordingSystem::Injection::Fail);
    const auto outcomes = walk.Run(false);
    EXPECT_EQ(walk.Lines(), (Lines{"CheckBox1\tRunHidden\tmissing.exe", "CheckBox1\tRunHidden\tsecond"}));
    ASSERT_EQ(outcomes[0].failedSteps.size(), 1u);
    EXPECT_EQ(outcomes[0].failedSteps[0], L"RunHidden missing.exe");
}

// A throw outside a guarded group leaves RunTweaks as ActionError, so the second SetDword, the
// tail and CheckBox2 are never recorded.
TEST(RunWalk, UnguardedErrorStopsTheWalkAndReachesTheCaller) {
    Walk walk({MakeTweak(L"CheckBox1", {SetDword(HKLM, L"\\K", L"A", 1), SetDword(HKLM, L"\\K", L"B", 2)}, {},
                         {Pause(25)}),
               MakeTweak(L"CheckBox2", {RunHidden(L"later", Scope::Machine)}, {})});
    walk.system.Inject(0, RecordingSystem::Injection::Throw);
    EXPECT_THROW(walk.Run(false), ActionError);
    EXPECT_EQ(walk.Lines(), (Lines{"CheckBox1\tSetDword\tHKLM\t\\K\tA\t1"}));
}

// The calls are indexed 0 SetDword, 1 DeleteValue, 2 SetString, 3 AddHostsBlock and 4
// KillProcessByName. Failing 0 and 3 therefore lands one failure in each of the first two
// outcomes, each described in the step's own text form, and CheckBox3's outcome stays clean.
TEST(RunWalk, ReportsEveryStepThatDidNotTakeEffectPerTweak) {
    Walk walk({MakeTweak(L"CheckBox1",
                         {SetDword(HKLM, L"\\Denied", L"V", -1), DeleteValue(HKCU, L"\\K", L""),
                          SetString(HKCU, L"\\K", L"", L"x")},
                         {}),
               MakeTweak(L"CheckBox2", {AddHostsBlock()}, {RemoveHostsBlock()}),
               MakeTweak(L"CheckBox3", {KillProcessByName(L"explorer.exe")}, {})});
    walk.system.Inject(0, RecordingSystem::Injection::Fail);
    walk.system.Inject(3, RecordingSystem::Injection::Fail);
    const auto outcomes = walk.Run(false);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].failedSteps, (std::vector<std::wstring>{LR"(SetDword HKLM\Denied "V" = -1)"}));
    EXPECT_EQ(outcomes[1].failedSteps, (std::vector<std::wstring>{L"AddHostsBlock"}));
    EXPECT_TRUE(outcomes[2].failedSteps.empty());
}

// Is64BitOs is recorded twice, once for each If. The image is looked up once for the condition and
// again for the path substitution. Key and image matching ignore case, since "\\SOFTWARE\\present"
// and "searchui.EXE" match, and the drive root of "D:\\Windows" yields "D:\\OneDriveTemp".
TEST(RunWalk, AsksEveryConditionAndQueryAnewEachTimeItIsReached) {
    const ActionList steps{
        If(Is64BitOs(), {RunHidden(L"x64", Scope::Machine)}, {RunHidden(L"x86", Scope::Machine)}),
        If(KeyExists(L"\\Software\\Present"), {RunHidden(L"present", Scope::Machine)}),
        If(KeyExists(L"\\Software\\Absent"), {RunHidden(L"absent", Scope::Machine)}),
        If(ImageRunning(L"*\\SearchUI.exe"),
           {RunHidden(WithRunningImagePath(L"block \"", L"*\\SearchUI.exe", L"\""), Scope::Machine), Pause(500)}),
        RunHidden(WithWindowsDriveRoot(L"rd \"", L"OneDriveTemp\""), Scope::Machine),
        If(Is64BitOs(), {}),
    };
    DescribedMachine machine;
    machine.is64BitOs = false;
    machine.windowsDir = L"D:\\Windows";
    machine.runningImages = {L"C:\\Windows\\explorer.exe", L"C:\\Apps\\searchui.EXE"};
    machine.existingHkcuKeys = {L"\\SOFTWARE\\present"};
    Walk walk({MakeTweak(L"CheckBox9", steps, {})}, machine);
    walk.Run(false);
    EXPECT_EQ(walk.Lines(), (Lines{
                                "CheckBox9\tIs64BitOs",
                                "CheckBox9\tRunHidden\tx86",
                                "CheckBox9\tKeyExists\tHKCU\t\\Software\\Present",
                                "CheckBox9\tRunHidden\tpresent",
                                "CheckBox9\tKeyExists\tHKCU\t\\Software\\Absent",
                                "CheckBox9\tFindRunningImagePath\t*\\SearchUI.exe",
                                "CheckBox9\tFindRunningImagePath\t*\\SearchUI.exe",
                                "CheckBox9\tRunHidden\tblock \"C:\\Apps\\searchui.EXE\"",
                                "CheckBox9\tPause\t500",
                                "CheckBox9\tGetWindowsDir",
                                "CheckBox9\tRunHidden\trd \"D:\\OneDriveTemp\"",
                                "CheckBox9\tIs64BitOs",
                            }));
}

// With no image running, only the lookup is recorded: neither the guarded step nor the 500 ms
// pause runs.
TEST(RunWalk, NoRunningImageMeansNoStepsAndNoPause) {
    Walk walk({MakeTweak(L"CheckBox1",
                         {If(ImageRunning(L"*\\SearchUI.exe"), {Guarded({RunHidden(L"rule", Scope::Machine)}), Pause(500)})}, {})});
    walk.Run(false);
    EXPECT_EQ(walk.Lines(), (Lines{"CheckBox1\tFindRunningImagePath\t*\\SearchUI.exe"}));
}

// Ctrl+C in vorlisk-cli: the walk asks before each tweak and each step, and ends at the first yes,
// wherever it is, guarded groups and conditions included.
TEST(RunWalk, AStopRequestEndsTheWalkBeforeTheNextStep) {
    const auto fixture = [] {
        return std::vector<Tweak>{
            MakeTweak(L"CheckBox1",
                      {RunHidden(L"a", Scope::Machine),
                       Guarded({RunHidden(L"g1", Scope::Machine), RunHidden(L"g2", Scope::Machine)}),
                       If(Is64BitOs(), {RunHidden(L"b", Scope::Machine)})},
                      {}, {Pause(25)}),
            MakeTweak(L"CheckBox2", {RunHidden(L"c", Scope::Machine)}, {}),
        };
    };
    // The full record of CheckBox1 when nothing stops it; the cases below cut it short at
    // different points.
    const Lines firstTweak{"CheckBox1\tRunHidden\ta", "CheckBox1\tRunHidden\tg1", "CheckBox1\tRunHidden\tg2",
                           "CheckBox1\tIs64BitOs", "CheckBox1\tRunHidden\tb", "CheckBox1\tPause\t25"};
    // upTo(n) gives the first n of those lines, as in upTo(2) for "a" and "g1".
    const auto upTo = [&](std::size_t count) { return Lines(firstTweak.begin(), firstTweak.begin() + count); };
    struct Case {
        const char* what;
        int stopAtAsk;  // the ask that answers yes, from 1; 0: none does
        Lines lines;
        std::vector<bool> stopped;  // per outcome
    };
    // Asks are numbered as follows: 1 before CheckBox1, 2 before "a", 3 before the group's first
    // step, 4 before "g2", 5 before "b" once the condition has been asked, 6 before the tail, and
    // 7 before CheckBox2. The tweak where the stop falls still gets an outcome, marked stopped,
    // even if none of its steps ran.
    const Case cases[] = {
        {"never", 0, [&] { Lines all = firstTweak; all.push_back("CheckBox2\tRunHidden\tc"); return all; }(),
         {false, false}},
        {"before the first tweak", 1, {}, {true}},
        {"before its first step", 2, {}, {true}},
        {"before a guarded group's first step", 3, upTo(1), {true}},
        {"inside a guarded group: the walk ends, not only the group", 4, upTo(2), {true}},
        {"inside a condition", 5, upTo(4), {true}},
        {"before the tail", 6, upTo(5), {true}},
        {"between two tweaks", 7, firstTweak, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walk walk(fixture());
        int asks = 0;
        // The counter answers yes only at the stopAtAsk-th ask; with 0 it never matches, because
        // the first ask already makes the counter 1.
        const auto outcomes = walk.Run(false, [&] { return ++asks == c.stopAtAsk; });
        EXPECT_EQ(walk.Lines(), c.lines);
        std::vector<bool> stopped;
        for (const TweakOutcome& outcome : outcomes) stopped.push_back(outcome.stopped);
        EXPECT_EQ(stopped, c.stopped);
        if (c.stopAtAsk != 0) {
            // When the count equals the yes, the walk asked nothing after stopping.
            EXPECT_EQ(asks, c.stopAtAsk) << "asked again after the yes";
        }
    }
}

}  // namespace
}  // namespace vorlisk
