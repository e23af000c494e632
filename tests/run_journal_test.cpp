// The write-ahead journal of a run, through the recording seam: each change is made only after a
// flushed line covers it (conditional steps after their condition, with a flush of their own); what
// each line records of its target; a journal that cannot be written stops the run before the change;
// the hosts file's copy beside the journal; and the catalogue's commands declaring what they remove.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "catalogue/catalogue.h"
#include "catalogue/service_steps.h"
#include "engine/base/checksum.h"
#include "engine/base/text.h"
#include "engine/journal/run_journal.h"
#include "engine/run/recording_system.h"
#include "engine/run/run.h"
#include "engine/run/state.h"

namespace vorlisk {
namespace {

using namespace steps;
using Lines = std::vector<std::string>;

// Only the header carries this time; the fields read year, month, day, hour, minute, second and
// millisecond, as the side file name 20261215-083015-124 built from kId shows.
const JournalTime kStart{2026, 12, 15, 8, 30, 15, 123};
// The run's id, after a run of the same millisecond: it, not the start, names the run's files.
const JournalTime kId{2026, 12, 15, 8, 30, 15, 124};

// Builds a tweak named by its control, the box the header lists and each line carries; the first
// test shows the tail steps running after the apply steps (Pause 25 after the DeleteValue).
Tweak MakeTweak(const wchar_t* control, ActionList apply, ActionList tail = {}) {
    Tweak t;
    t.Control = control;
    t.ApplyList = std::move(apply);
    t.SameInBothModes = true;
    t.TailList = std::move(tail);
    return t;
}

// The text of a journal line that names a target: its entry, root, path and name.
std::string Named(const JournalRecord& r) {
    // The root is named only for value and deleted-key lines, the kinds that live in the registry;
    // empty parts are skipped, so a hosts line reads just "hosts" and a service line "service
    // Svc".
    std::string text = ToUtf8(EntryName(r.entry));
    if (r.entry == JournalEntry::Value || r.entry == JournalEntry::KeyDeleted) text += " " + ToUtf8(RootName(r.target.root));
    if (!r.target.path.empty()) text += " " + ToUtf8(r.target.path);
    if (!r.target.name.empty()) text += " " + ToUtf8(r.target.name);
    return text;
}

// A run of fixture tweaks with a journal in memory. Events interleave the system's calls with the
// journal's flushes ("flush: LINE; LINE"), in the order they happened.
struct JournalledRun {
    // Run hands out pointers into this vector, and outcomes keep them (outcome.tweak), so it must
    // not change or go away while outcomes are read.
    std::vector<Tweak> tweaks;
    RecordingSystem& system;
    // Only what a successful flush committed; writes still pending in the sink are not here, so
    // Records sees what a crash at that moment would leave.
    std::string bytes;
    // Side file name to its bytes, filled only when the side writer accepts.
    std::map<std::wstring, std::string> sideFiles;
    // Counts the journal's requests for a sink; the tests show 0 when no line was ever due or the
    // hosts copy was refused first, and 1 for a whole run.
    int opens = 0;
    int failFlush = 0;      // the flush with this number (from 1) fails; 0: none does
    // Makes the side writer refuse; the attempt is still logged as an event.
    bool sideFails = false;
    Lines events;
    // Index of the first recorded call not yet copied into events; CatchUp advances it, so each
    // call appears once and in its place among the flushes.
    std::size_t callsSeen = 0;

    JournalledRun(std::vector<Tweak> t, RecordingSystem& s) : tweaks(std::move(t)), system(s) {}

    // Appends each call the system made since the last catch-up as "operation arg arg"; calling it
    // before every flush and side file write, and after the run, is what puts calls and flushes in
    // their true order.
    void CatchUp() {
        for (; callsSeen < system.Calls().size(); ++callsSeen) {
            const RecordedCall& call = system.Calls()[callsSeen];
            std::string line = ToUtf8(call.operation);
            for (const std::wstring& arg : call.args) line.append(" ").append(ToUtf8(arg));
            events.push_back(line);
        }
    }

    // Buffers writes and moves them into the run's bytes only on Flush, so unflushed lines never
    // count as written.
    class Sink : public JournalSink {
    public:
        explicit Sink(JournalledRun& run) : run_(run) {}
        bool Write(std::string_view bytes) override {
            pending_ += bytes;
            return true;
        }
        bool Flush() override {
            run_.CatchUp();
            // The numbered flush fails before committing anything and logs no flush event; with
            // failFlush 0 it never matches, as the count is at least 1 after the increment.
            if (++flushes_ == run_.failFlush) return false;
            // Records already committed before this flush, so the event names only the lines it
            // adds, for example "flush: value HKLM \Software\Policies\Vorlisk A; service Svc".
            const std::size_t before = run_.Records().size();
            run_.bytes += pending_;
            pending_.clear();
            const std::vector<JournalRecord> records = run_.Records();
            std::string flushed = "flush: ";
            for (std::size_t i = before; i < records.size(); ++i) flushed += (i > before ? "; " : "") + Named(records[i]);
            run_.events.push_back(flushed);
            return true;
        }

    private:
        JournalledRun& run_;
        std::string pending_;
        int flushes_ = 0;
    };

    // Every tweak runs ticked, in vector order, and the system is told the current tweak's control
    // before each; the last CatchUp collects calls made after the final flush.
    std::vector<TweakOutcome> Run(RunJournal& journal, std::function<bool()> stopRequested = {}) {
        std::vector<const Tweak*> order;
        for (const Tweak& t : tweaks) order.push_back(&t);
        RunObserver observer;
        observer.isTicked = [](const Tweak&) { return true; };
        observer.beforeTweak = [&](const Tweak& t) { system.SetCurrentTweak(t.Control); };
        observer.stopRequested = std::move(stopRequested);
        auto outcomes = RunTweaks(order, system, observer, RunMode::Apply, &journal);
        CatchUp();
        return outcomes;
    }

    // The sink factory and side writer capture this, so the JournalledRun must stay in place for
    // as long as the journal is used.
    RunJournal MakeJournal() {
        JournalHeader header;
        header.start = kStart;
        header.userSid = L"S-1-5-21-1-2-3-1001";
        for (const Tweak& t : tweaks) header.boxes.push_back(t.Control);
        return RunJournal(
            header, kId,
            [this]() -> std::unique_ptr<JournalSink> {
                ++opens;
                return std::make_unique<Sink>(*this);
            },
            [this](const std::wstring& name, std::string_view side) {
                // Catches up first so the side file event lands after the calls that preceded it.
                CatchUp();
                events.push_back("side file " + ToUtf8(name));
                if (sideFails) return false;
                sideFiles[name] = std::string(side);
                return true;
            });
    }

    // Parses the committed bytes and keeps only the records; the header and problems are read
    // elsewhere through ReadJournal directly.
    std::vector<JournalRecord> Records() const { return ReadJournal(bytes).records; }
};

// The HKLM key most fixture steps write; the leading backslash matches how the system's calls show
// the path.
const wchar_t* const kKey = L"\\Software\\Policies\\Vorlisk";

// A SetString whose data starts with the Windows folder's drive root, asked when the step runs.
TweakAction DriveRootString(const wchar_t* name, const wchar_t* after) {
    // Starts from an empty string and replaces its text so the data is built when the step runs;
    // with after "Temp" the first test sees GetWindowsDir asked and "C:\Temp" set.
    TweakAction step = SetString(HKLM, kKey, name, L"");
    step.text = WithWindowsDriveRoot(L"", after);
    return step;
}

// Every tweak is ticked; the first mixes an unconditional value, a guarded service stop and start
// change, and a step on \Edge that waits for its condition; the second changes nothing; the third
// takes a branch and asks the machine for its drive root.
TEST(RunJournal, EveryChangeFollowsTheFlushOfItsLineAndConditionalStepsWaitForTheirCondition) {
    // Only \Edge exists under HKCU here, so KeyExists answers yes and the DoNotTrack step runs
    // behind its own flush.
    RecordingSystem system(DescribedMachine{.existingHkcuKeys = {L"\\Edge"}});
    JournalledRun run(
        {MakeTweak(L"CheckBox1", {SetDword(HKLM, kKey, L"A", 1), Guarded({StopService(L"Svc"), RunHidden(L"sc config Svc", ServiceStart(L"Svc", L"disabled"))}),
                                  If(KeyExists(L"\\Edge"), {SetDword(HKCU, L"\\Edge", L"DoNotTrack", 1)}),
                                  DeleteValue(HKLM, kKey, L"A")},
                   {Pause(25)}),
         MakeTweak(L"CheckBox2", {Pause(10), KillProcessByName(L"x.exe")}),
         MakeTweak(L"CheckBox3", {If(Is64BitOs(), {SetString(HKLM, kKey, L"S", L"x")}, {SetString(HKLM, kKey, L"S", L"y")}),
                                  DriveRootString(L"Dir", L"Temp")})},
        system);
    RunJournal journal = run.MakeJournal();
    const auto outcomes = run.Run(journal);
    EXPECT_EQ(run.events, (Lines{
                              // One flush for all that runs whatever the machine answers; a target once.
                              "flush: value HKLM \\Software\\Policies\\Vorlisk A; service Svc",
                              "SetDword HKLM \\Software\\Policies\\Vorlisk A 1",
                              "RunHidden cmd.exe /c sc stop Svc",
                              "RunHidden sc config Svc",
                              "KeyExists HKCU \\Edge",
                              "flush: value HKCU \\Edge DoNotTrack",
                              "SetDword HKCU \\Edge DoNotTrack 1",
                              "DeleteValue HKLM \\Software\\Policies\\Vorlisk A",
                              "Pause 25",
                              // A tweak that changes nothing writes no line.
                              "Pause 10",
                              "KillProcessByName x.exe",
                              "Is64BitOs",
                              "flush: value HKLM \\Software\\Policies\\Vorlisk S",
                              "SetString HKLM \\Software\\Policies\\Vorlisk S x",
                              // Data asked of the machine: journalled once it is known.
                              "GetWindowsDir",
                              "flush: value HKLM \\Software\\Policies\\Vorlisk Dir",
                              "SetString HKLM \\Software\\Policies\\Vorlisk Dir C:\\Temp",
                          }));
    EXPECT_FALSE(journal.Failed());
    // Four flushes but one open: a single sink serves the whole run.
    EXPECT_EQ(run.opens, 1);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const TweakOutcome& outcome : outcomes) EXPECT_TRUE(outcome.failedSteps.empty());
    const JournalContents read = ReadJournal(run.bytes);
    ASSERT_TRUE(read.header.has_value());
    EXPECT_EQ(read.header->boxes, (std::vector<std::wstring>{L"CheckBox1", L"CheckBox2", L"CheckBox3"}));
    EXPECT_TRUE(read.problems.empty());
    // Five lines: A (set then deleted, one line), Svc for the guarded pair, DoNotTrack, S for the
    // chosen branch only, and Dir.
    ASSERT_EQ(read.records.size(), 5u);
    // The value that the tweak first sets and then deletes: its state before the tweak, and the last wanted.
    EXPECT_EQ(read.records[0].box, L"CheckBox1");
    EXPECT_EQ(read.records[0].intended, Absent());
    EXPECT_EQ(read.records[3].intended, ValueState(StringData(L"x")));
    EXPECT_EQ(read.records[4].intended, ValueState(StringData(L"C:\\Temp")));
}

// Nothing here declares a change: pauses, a hidden command with only a scope, and a branch whose
// chosen arm is empty.
TEST(RunJournal, ARunThatChangesNothingLeavesNoJournal) {
    RecordingSystem system;
    JournalledRun run({MakeTweak(L"CheckBox1", {Pause(10), RunHidden(L"cmd.exe /c taskkill /f /im a.exe", Scope::Machine)}),
                       MakeTweak(L"CheckBox2", {If(Is64BitOs(), {}, {SetDword(HKLM, kKey, L"A", 1)})})},
                      system);
    RunJournal journal = run.MakeJournal();
    run.Run(journal);
    // No line was ever due, so the journal never asked for a sink and no file exists.
    EXPECT_EQ(run.opens, 0);
    EXPECT_FALSE(journal.Written());
}

// What each kind of line records of its target before the run, beside the state the run wants.
TEST(RunJournal, EachLineHoldsThePriorStateAndWhatTheRunWants) {
    const Target binary{TargetKind::Value, RegistryRoot::HKCU, L"\\Software\\A", L"Bin"};
    const Target absent{TargetKind::Value, RegistryRoot::HKLM, L"\\Software\\New\\Deeper", L"X"};
    const Target service{TargetKind::Service, RegistryRoot::HKLM, L"Svc", L""};
    const Target task{TargetKind::Task, RegistryRoot::HKLM, L"\\Microsoft\\T", L""};
    const Target rule{TargetKind::Rule, RegistryRoot::HKLM, L"Block X", L""};
    // Five bytes including a NUL, so the length is given; the line shows them as 0001ff090a.
    const std::string binaryBytes("\x00\x01\xff\t\n", 5);
    DescribedMachine machine;
    // The value starts as binary and is set to DWORD 1, which the line shows as
    // REG_DWORD:01000000, the little-endian bytes of 1.
    machine.targets = {{binary, ValueState({kRegBinary, binaryBytes})},
                       {service, Word(L"delayed-auto")},
                       {task, Word(L"enabled")},
                       {{TargetKind::Package, RegistryRoot::HKCU, L"Zune", L""}, Word(L"installed")},
                       {{TargetKind::Hibernation, RegistryRoot::HKLM, L"", L""}, Word(L"off")}};
    // HKLM \Software is the deepest key that exists above \Software\New\Deeper, giving
    // deepest=\\Software; CLSID {1} exists only under HKCU's classes, so its HKLM line reads
    // absent before and after.
    machine.existingKeys = {{RegistryRoot::HKLM, L"\\Software"}, {RegistryRoot::HKCU, L"\\Software\\Classes\\CLSID\\{1}"}};
    // Both flags set, which the guarded case shows as delayed=1 and running=1.
    machine.services[L"Svc"] = {true, true};
    // Two rules under one name, each written as direction, action, enabled as 1 or 0, then
    // program: rule=in,block,1,C:\\a b.exe.
    machine.rules[L"Block X"] = {{L"in", L"block", L"C:\\a b.exe", true}, {L"out", L"allow", L"", false}};
    RecordingSystem system(machine);

    struct Case {
        TweakAction step;
        std::vector<std::string> lines;  // the lines' text between the box and the CRC
    };
    // Fields are tab-separated, backslashes doubled, the root empty outside the registry; "?"
    // marks a prior state the journal does not read, "n/a" a service that is not there.
    const Case cases[] = {
        {SetDword(HKCU, L"\\Software\\A", L"Bin", 1), {"value\tHKCU\t\\\\Software\\\\A\tBin\tREG_BINARY:0001ff090a\tREG_DWORD:01000000"}},
        {DeleteValue(HKLM, L"\\Software\\New\\Deeper", L"X"),
         {"value\tHKLM\t\\\\Software\\\\New\\\\Deeper\tX\tabsent\tabsent\tdeepest=\\\\Software"}},
        {Guarded({StopService(L"Svc"), RunHidden(L"sc config", ServiceStart(L"Svc", L"disabled"))}),
         {"service\t\tSvc\t\tdelayed-auto\tdisabled\tdelayed=1\trunning=1"}},
        // Without a stop, whether it runs is not its business.
        {RunHidden(L"sc config", ServiceStart(L"Svc", L"demand")), {"service\t\tSvc\t\tdelayed-auto\tdemand\tdelayed=1"}},
        // A service that is not there: nothing more to ask.
        {RunHidden(L"sc config", ServiceStart(L"Gone", L"disabled")), {"service\t\tGone\t\tn/a\tdisabled"}},
        {RunHidden(L"schtasks", TaskEnabled(L"\\Microsoft\\T", false)), {"task\t\t\\\\Microsoft\\\\T\t\tenabled\tdisabled"}},
        {RunHidden(L"netsh", RuleExists(L"Block X", false)),
         {"rule\t\tBlock X\t\tpresent\tabsent\trule=in,block,1,C:\\\\a b.exe\trule=out,allow,0,"}},
        {RunHidden(L"netsh", RuleExists(L"New rule", true)), {"rule\t\tNew rule\t\tabsent\tpresent"}},
        {RunHidden(L"powercfg", HibernationOn(true)), {"hibernation\t\t\t\toff\ton"}},
        {RunHidden(L"Remove-AppxPackage", PackageRemoved(L"Zune")), {"package-removed\t\tZune\t\tinstalled\tabsent"}},
        {RunHidden(L"rd", DeletesFolder(L"%LocalAppData%\\OneDrive")),
         {"folder-deleted\t\t%LocalAppData%\\\\OneDrive\t\t?\tabsent"}},
        {RunHidden(L"del", DeletesFiles(L"%APPDATA%\\Recent\\*")), {"file-deleted\t\t%APPDATA%\\\\Recent\\\\*\t\t?\tabsent"}},
        {RunHidden(L"REG Delete", DeletesClassesKey(L"\\CLSID\\{1}")),
         {"key-deleted\tHKCU\t\\\\Software\\\\Classes\\\\CLSID\\\\{1}\t\tpresent\tabsent",
          "key-deleted\tHKLM\t\\\\Software\\\\Classes\\\\CLSID\\\\{1}\t\tabsent\tabsent"}},
        {RunHidden(L"setup", UninstallsOneDrive(L"%SystemRoot%\\SysWOW64\\OneDriveSetup.exe")),
         {"onedrive-uninstalled\t\t%SystemRoot%\\\\SysWOW64\\\\OneDriveSetup.exe\t\t?\tabsent"}},
    };
    // Each case gets a fresh run with one tweak but shares the machine, so events would hold
    // earlier cases' calls; only the journal's bytes are checked.
    for (const Case& c : cases) {
        JournalledRun run({MakeTweak(L"CheckBox7", {c.step})}, system);
        RunJournal journal = run.MakeJournal();
        run.Run(journal);
        // Names the case in failure messages, taking a guarded case's first inner step.
        const std::string shown = ToUtf8(DescribeAction(c.step.kind == ActionKind::Guarded ? c.step.steps[0] : c.step, c.step.text.before));
        const JournalContents read = ReadJournal(run.bytes);
        EXPECT_TRUE(read.problems.empty() && !read.cutLastLine) << shown;
        std::vector<std::string> lines;
        for (const JournalRecord& r : read.records) {
            const std::string line = FormatRecord(r);
            // Drops the ten characters of "CheckBox7" and its tab at the front and the last ten,
            // the CRC's field.
            lines.push_back(line.substr(std::string("CheckBox7\t").size(), line.size() - 10 - 10));
        }
        EXPECT_EQ(lines, c.lines) << shown;
    }
}

TEST(RunJournal, AJournalThatCannotBeWrittenStopsTheRunBeforeTheChangeItWouldCover) {
    struct Case {
        const char* what;
        int failFlush;
        Lines calls;  // every call of the system, in order
        const wchar_t* failedBox;
        const wchar_t* failedStep;
    };
    // In the third case Pause 5 never runs: a tweak's lines are flushed before its first step, so
    // the refused flush comes ahead of it.
    const Case cases[] = {
        {"the journal cannot be created", 1, {}, L"CheckBox1",
         L"SetDword HKLM\\Software\\Policies\\Vorlisk \"A\" = 1 (not made: the run's journal could not be written)"},
        {"a conditional step's line cannot be flushed", 2,
         {"SetDword HKLM \\Software\\Policies\\Vorlisk A 1", "Is64BitOs"}, L"CheckBox1",
         L"SetDword HKLM\\Software\\Policies\\Vorlisk \"B\" = 2 (not made: the run's journal could not be written)"},
        {"a later tweak's lines cannot be flushed", 3,
         {"SetDword HKLM \\Software\\Policies\\Vorlisk A 1", "Is64BitOs", "SetDword HKLM \\Software\\Policies\\Vorlisk B 2",
          "Pause 25"},
         L"CheckBox2", L"RunHidden x (not made: the run's journal could not be written)"},
    };
    for (const Case& c : cases) {
        RecordingSystem system;
        // The first flush covers A; the second, B behind Is64BitOs; the third, CheckBox2's task
        // line; CheckBox3 is never reached in any case.
        JournalledRun run({MakeTweak(L"CheckBox1", {SetDword(HKLM, kKey, L"A", 1), If(Is64BitOs(), {SetDword(HKLM, kKey, L"B", 2)}),
                                                    Pause(25)}),
                           MakeTweak(L"CheckBox2", {Pause(5), Guarded({RunHidden(L"x", TaskEnabled(L"\\T", false))})}),
                           MakeTweak(L"CheckBox3", {SetDword(HKLM, kKey, L"C", 3)})},
                          system);
        run.failFlush = c.failFlush;
        RunJournal journal = run.MakeJournal();
        const auto outcomes = run.Run(journal);
        Lines calls;
        // Flush events are dropped, leaving the system's calls to compare.
        for (const std::string& e : run.events)
            if (!e.starts_with("flush")) calls.push_back(e);
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_TRUE(journal.Failed()) << c.what;
        ASSERT_FALSE(outcomes.empty()) << c.what;
        // The run ends with the tweak whose change went uncovered, reported as failed.
        EXPECT_EQ(outcomes.back().tweak->Control, c.failedBox) << c.what;
        EXPECT_EQ(outcomes.back().failedSteps, (std::vector<std::wstring>{c.failedStep})) << c.what;
        // Reading the machine back cannot excuse it: it was never made.
        const auto verified = VerifyRun(outcomes, system);
        const auto& failed = verified.back().failedSteps;
        EXPECT_NE(std::find(failed.begin(), failed.end(), c.failedStep), failed.end()) << c.what;
    }
}

// A run stopped before a tweak writes no line for it; stopped after its lines, they stay and cover
// nothing more than was made.
TEST(RunJournal, AStopBeforeATweakWritesNoLineForIt) {
    struct Case {
        const char* what;
        int stopAtAsk;  // asks: before CheckBox1, its step, before CheckBox2, its step
        Lines events;
    };
    const Case cases[] = {
        {"before the second tweak", 3,
         {"flush: value HKLM \\Software\\Policies\\Vorlisk A", "SetDword HKLM \\Software\\Policies\\Vorlisk A 1"}},
        {"before the second tweak's step", 4,
         {"flush: value HKLM \\Software\\Policies\\Vorlisk A", "SetDword HKLM \\Software\\Policies\\Vorlisk A 1",
          "flush: value HKLM \\Software\\Policies\\Vorlisk B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSystem system;
        JournalledRun run({MakeTweak(L"CheckBox1", {SetDword(HKLM, kKey, L"A", 1)}),
                           MakeTweak(L"CheckBox2", {SetDword(HKLM, kKey, L"B", 2)})},
                          system);
        RunJournal journal = run.MakeJournal();
        int asks = 0;
        // The stop is asked before each tweak and before each step, so counting asks picks the
        // point: 3 before CheckBox2, 4 before its step.
        const auto outcomes = run.Run(journal, [&] { return ++asks == c.stopAtAsk; });
        EXPECT_EQ(run.events, c.events);
        // The stopped tweak still has an outcome, marked stopped.
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_TRUE(outcomes[1].stopped);
        // A stop is not a journal failure, even when a flushed line covers a change that was not
        // made.
        EXPECT_FALSE(journal.Failed());
    }
}

// Stands for a hosts file that the run's step really changes.
class HostsMachine : public RecordingSystem {
public:
    // Empty means there is no hosts file.
    std::optional<std::string> hosts;
    // Records the call through the base class, then appends a marker, so each block changes the
    // bytes and their hash.
    bool AddHostsBlock() override {
        RecordingSystem::AddHostsBlock();
        hosts = hosts.value_or("") + "# [BEGIN] block\r\n";
        return true;
    }
    std::optional<std::string> ReadHostsFile(bool& missing) override {
        // Reports a missing file exactly when there is no content.
        missing = !hosts;
        return hosts;
    }
};

TEST(RunJournal, TheHostsFilesBytesGoBesideTheJournalBeforeItsFirstChangeAndWhatTheRunLeftIsNoted) {
    HostsMachine system;
    system.hosts = "127.0.0.1 localhost\r\n";
    JournalledRun run({MakeTweak(L"CheckBox12", {AddHostsBlock()}), MakeTweak(L"CheckBox13", {AddHostsBlock()})}, system);
    RunJournal journal = run.MakeJournal();
    run.Run(journal);
    // The copy is written before the hosts line is flushed, and once per run: the second tweak
    // adds only a hosts-left line after its change.
    EXPECT_EQ(run.events, (Lines{"side file 20261215-083015-124.hosts", "flush: hosts", "AddHostsBlock", "flush: hosts-left",
                                 "AddHostsBlock", "flush: hosts-left"}));
    EXPECT_EQ(run.sideFiles, (std::map<std::wstring, std::string>{{L"20261215-083015-124.hosts", "127.0.0.1 localhost\r\n"}}));
    const auto records = run.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].entry, JournalEntry::Hosts);
    EXPECT_EQ(records[0].prior, Absent());
    EXPECT_EQ(records[0].intended, Word(L"present"));
    EXPECT_EQ(records[0].sideFile, L"20261215-083015-124.hosts");
    EXPECT_EQ(records[0].sha256, Sha256Hex("127.0.0.1 localhost\r\n"));
    EXPECT_EQ(records[1].entry, JournalEntry::HostsLeft);
    EXPECT_EQ(records[1].sha256, Sha256Hex("127.0.0.1 localhost\r\n# [BEGIN] block\r\n"));
    EXPECT_EQ(records[2].box, L"CheckBox13");
    // The last hosts-left hash matches the file with both markers in it.
    EXPECT_EQ(records[2].sha256, Sha256Hex(*system.hosts));

    // No hosts file: nothing to copy. A copy that cannot be written stops the run before the change.
    HostsMachine none;
    // No hosts content, so ReadHostsFile reports it missing and no side file is attempted.
    JournalledRun missing({MakeTweak(L"CheckBox12", {AddHostsBlock()})}, none);
    RunJournal missingJournal = missing.MakeJournal();
    missing.Run(missingJournal);
    EXPECT_EQ(missing.events, (Lines{"flush: hosts", "AddHostsBlock", "flush: hosts-left"}));
    EXPECT_EQ(missing.Records()[0].sideFile, L"");

    HostsMachine unwritable;
    unwritable.hosts = "x";
    JournalledRun refused({MakeTweak(L"CheckBox12", {AddHostsBlock()})}, unwritable);
    refused.sideFails = true;
    RunJournal refusedJournal = refused.MakeJournal();
    const auto outcomes = refused.Run(refusedJournal);
    // The refused copy stops everything after it: no sink, no flush, no AddHostsBlock call.
    EXPECT_EQ(refused.events, (Lines{"side file 20261215-083015-124.hosts"}));
    EXPECT_EQ(refused.opens, 0);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].failedSteps.size(), 1u);
}

// Counts the journal's reads made outside its runner.
class WatchedReads : public HostsMachine {
public:
    // Set by the runner around its work; any journal read made while false counts as outside.
    bool inside = false;
    int outside = 0;
    // The three overrides count each read the journal makes of the machine before passing it on.
    TargetState ReadTarget(const Target& target) override {
        outside += !inside;
        return RecordingSystem::ReadTarget(target);
    }
    std::optional<std::wstring> DeepestExistingKey(RegistryRoot root, const std::wstring& path) override {
        outside += !inside;
        return RecordingSystem::DeepestExistingKey(root, path);
    }
    std::optional<std::string> ReadHostsFile(bool& missing) override {
        outside += !inside;
        return HostsMachine::ReadHostsFile(missing);
    }
};

// The window hands the journal a runner that keeps its messages flowing: every read and every
// write of the journal goes through it, and no change of the run does.
TEST(RunJournal, ItsReadsAndWritesGoThroughItsRunner) {
    WatchedReads system;
    system.hosts = "127.0.0.1 localhost\r\n";
    JournalledRun run({MakeTweak(L"CheckBox1", {SetDword(HKLM, kKey, L"A", 1), If(Is64BitOs(), {DeleteValue(HKLM, kKey, L"B")})}),
                       MakeTweak(L"CheckBox12", {AddHostsBlock()})},
                      system);
    RunJournal journal = run.MakeJournal();
    // Catches up before and after so calls made outside the work stay outside the brackets, which
    // the expected events check.
    journal.SetRunner([&](const std::function<void()>& work) {
        run.CatchUp();
        run.events.push_back("(");
        system.inside = true;
        work();
        system.inside = false;
        run.CatchUp();
        run.events.push_back(")");
    });
    run.Run(journal);
    // Every target, key and hosts read of the journal happened inside the runner.
    EXPECT_EQ(system.outside, 0);
    // Is64BitOs and the changes themselves fall between brackets: the run's own calls do not go
    // through the runner.
    EXPECT_EQ(run.events, (Lines{"(", "flush: value HKLM \\Software\\Policies\\Vorlisk A", ")",
                                 "SetDword HKLM \\Software\\Policies\\Vorlisk A 1", "Is64BitOs",
                                 "(", "flush: value HKLM \\Software\\Policies\\Vorlisk B", ")",
                                 "DeleteValue HKLM \\Software\\Policies\\Vorlisk B",
                                 "(", "side file 20261215-083015-124.hosts", "flush: hosts", ")", "AddHostsBlock",
                                 "(", "flush: hosts-left", ")"}));
}

// The catalogue declares what its commands remove or stop, so that the journal can say so; the
// commands are read here only to check the declarations, never by the run.
TEST(RunJournal, TheCataloguesCommandsDeclareWhatTheyStopOrRemove) {
    // A command prefix and the effect a RunHidden step starting with it must declare.
    struct Kind {
        std::wstring start;
        CommandEffect::Kind effect;
    };
    const Kind kinds[] = {{L"cmd.exe /c sc stop ", CommandEffect::Kind::StopsService},
                          {L"cmd.exe /c rd ", CommandEffect::Kind::DeletesFolder},
                          {L"cmd.exe /c del ", CommandEffect::Kind::DeletesFiles},
                          {L"cmd.exe /c REG Delete ", CommandEffect::Kind::DeletesClassesKey}};
    std::map<CommandEffect::Kind, int> seen;
    // Walks nested steps and otherwise lists as well, checking that each hidden command declares
    // an effect exactly when its text calls for one.
    std::function<void(const ActionList&)> walk = [&](const ActionList& list) {
        for (const TweakAction& a : list) {
            walk(a.steps);
            walk(a.otherwise);
            if (a.kind != ActionKind::RunHidden) continue;
            // The whole command with nothing inserted between its parts, which is what the
            // prefixes are matched against.
            const std::wstring command = a.text.before + a.text.after;
            std::optional<CommandEffect::Kind> expected;
            for (const Kind& k : kinds)
                if (command.starts_with(k.start)) expected = k.effect;
            // Checked after the prefixes, so a OneDrive uninstall wins over any prefix it also
            // matches.
            if (command.find(L"OneDriveSetup.exe /uninstall") != std::wstring::npos)
                expected = CommandEffect::Kind::UninstallsOneDrive;
            ASSERT_EQ(a.effect.has_value(), expected.has_value()) << ToUtf8(command);
            if (!expected) continue;
            EXPECT_EQ(a.effect->kind, *expected) << ToUtf8(command);
            EXPECT_FALSE(a.effect->path.empty()) << ToUtf8(command);
            // The command must be exactly the prefix and the declared service, so the path the
            // journal records is the one stopped.
            if (*expected == CommandEffect::Kind::StopsService) {
                EXPECT_EQ(command, L"cmd.exe /c sc stop " + a.effect->path);
            }
            ++seen[*expected];
        }
    };
    // Every catalogue tweak, across its apply, undo and tail lists.
    for (const Tweak* tweak : TweaksInRunOrder()) {
        walk(tweak->ApplyList);
        walk(tweak->UndoList);
        walk(tweak->TailList);
    }
    // Each kind must be declared at least once in the catalogue.
    for (const Kind& k : kinds) EXPECT_GT(seen[k.effect], 0) << ToUtf8(k.start);
    EXPECT_GT(seen[CommandEffect::Kind::UninstallsOneDrive], 0);
}

}  // namespace
}  // namespace vorlisk
