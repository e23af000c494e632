// Restoring a run from its journal, through the recording seam: the rule for each target, keys the
// run created, the hosts file's two paths, journals refused whole, another user's HKCU lines, the
// restore's own journal and its read-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "catalogue/catalogue.h"
#include "engine/base/checksum.h"
#include "engine/hosts/hosts_block.h"
#include "engine/journal/journal_store.h"
#include "engine/journal/restore.h"
#include "tests/support/recording_restore.h"

namespace vorlisk {
namespace {

using namespace steps;

// The SID written into each journal header and passed as the restoring user. HKCU lines are put
// back only when the two match, as the other-user test shows.
const wchar_t* const kSid = L"S-1-5-21-1004336348-1177238915-682003330-1001";
const wchar_t* const kKey = L"\\Software\\Test";
const wchar_t* const kDeep = L"\\Software\\Vorlisk Test\\Deep\\Er";
// The run's start, from which HostsSideFileName names the hosts copy and JournalId gives the id
// that a restore's header names in `restores`.
const JournalTime kRunStart{2026, 12, 15, 8, 30, 15, 123};
const JournalTime kRestoreStart{2026, 12, 16, 9, 0, 0, 0};

// A small catalogue: one box per kind of target.
const std::vector<const Tweak*>& Catalogue() {
    // One box per kind of target. RefusalOf accepts a journal line only where a step of the line's
    // box touches that target, whether in its apply or its undo list, inside If or Guarded
    // included.
    static const std::vector<Tweak> tweaks = {
        {.Control = L"CheckBox1", .ApplyList = {SetDword(HKLM, kKey, L"A", 0), SetDword(HKLM, kKey, L"B", 0)},
         .UndoList = {DeleteValue(HKLM, kKey, L"A"), DeleteValue(HKLM, kKey, L"B")}},
        {.Control = L"CheckBox2",
         .ApplyList = {If(KeyExists(L"\\Software"), {SetDword(HKCU, kDeep, L"C", 1), SetString(HKCU, kDeep, L"D", L"x")})}},
        {.Control = L"CheckBox3",
         .ApplyList = {Guarded({RunHidden(L"sc stop Svc", Scope::Machine), RunHidden(L"sc config Svc start= disabled", ServiceStart(L"Svc", L"disabled"))})},
         .UndoList = {RunHidden(L"sc config Svc start= auto", ServiceStart(L"Svc", L"auto"))}},
        {.Control = L"CheckBox4", .ApplyList = {RunHidden(L"schtasks", TaskEnabled(L"\\T\\Task", false))}},
        {.Control = L"CheckBox5", .ApplyList = {RunHidden(L"netsh add", RuleExists(L"Block X", true))},
         .UndoList = {RunHidden(L"netsh delete", RuleExists(L"Block X", false))}},
        {.Control = L"CheckBox6", .ApplyList = {AddHostsBlock()}, .UndoList = {RemoveHostsBlock()}},
        {.Control = L"CheckBox7", .ApplyList = {RunHidden(L"powercfg", HibernationOn(false))}},
        {.Control = L"CheckBox8", .ApplyList = {RunHidden(L"remove package", PackageRemoved(L"Zune"))}},
    };
    // Built once, pointing into the static tweaks so the pointers stay valid. This is the same
    // shape as TweaksInRunOrder, so RefusalOf can be given either catalogue.
    static const std::vector<const Tweak*> pointers = [] {
        std::vector<const Tweak*> p;
        for (const Tweak& t : tweaks) p.push_back(&t);
        return p;
    }();
    return pointers;
}

// The header names only CheckBox1, yet journals built from it with other boxes' records are
// accepted, so records are checked by their own box. A Restore header carries an id in `restores`,
// as a restore's own journal does.
JournalHeader Header(RunKind kind = RunKind::Apply) {
    JournalHeader header;
    header.start = kRunStart;
    header.kind = kind;
    header.userSid = kSid;
    header.boxes = {L"CheckBox1"};
    if (kind == RunKind::Restore) header.restores = L"20261214-000000-000";
    return header;
}

// Fields not set here, such as deepestExistingKey, sideFile, sha256, rules, delayedStart and
// running, keep their defaults.
JournalRecord Record(std::wstring box, JournalEntry entry, Target target, TargetState prior, TargetState intended) {
    JournalRecord r;
    r.box = std::move(box);
    r.entry = entry;
    r.target = std::move(target);
    r.prior = std::move(prior);
    r.intended = std::move(intended);
    return r;
}

Target Value(RegistryRoot root, std::wstring path, std::wstring name) {
    return {TargetKind::Value, root, std::move(path), std::move(name)};
}
// Targets that are not registry values leave the path or name empty and use HKLM as the root;
// RestoreLineText prints "-" for these.
const Target kA = Value(HKLM, kKey, L"A");
const Target kService{TargetKind::Service, HKLM, L"Svc", {}};
const Target kTask{TargetKind::Task, HKLM, L"\\T\\Task", {}};
const Target kRule{TargetKind::Rule, HKLM, L"Block X", {}};
const Target kHosts{TargetKind::Hosts, HKLM, {}, {}};
const Target kHibernation{TargetKind::Hibernation, HKLM, {}, {}};

JournalContents Journal(std::vector<JournalRecord> records, RunKind kind = RunKind::Apply) {
    JournalContents journal;
    journal.header = Header(kind);
    journal.records = std::move(records);
    return journal;
}

// Whether to force, the restoring user's SID, and the restore's own start, which names the side
// file of its own journal.
RestoreOptions Options(bool force = false) { return {force, kSid, kRestoreStart}; }

// A restore, or its dry run, which has nothing to change with.
RestoreResult RestoreOrDryRun(const JournalContents& journal, RecordingRestore& restore, const RestoreOptions& options,
                              bool dryRun, JournalWriter* ownJournal = nullptr) {
    // A dry run gets no Hands, so ownJournal is ignored there and nothing can be changed or
    // written.
    return dryRun ? RestoreDryRun(journal, restore.ForRestore(), options)
                  : RestoreRun(journal, restore.ForRestore(), restore.Hands(ownJournal), options);
}

// The bytes StringData makes of a text, used to build string values whose bytes and type are
// compared exactly.
std::string Utf16(const std::wstring& text) { return StringData(text).bytes; }

// ---- the rule ----

struct RuleCase {
    const char* name;
    JournalRecord record;
    TargetState current;
    bool force;
    RestoreOutcome outcome;
    // The state the target must read back as after the restore.
    TargetState after;
};

// `delayed` is whether the service had a delayed automatic start before the run; nullopt leaves it
// unrecorded.
JournalRecord ServiceRecord(TargetState prior, TargetState intended, std::optional<bool> delayed = std::nullopt) {
    JournalRecord r = Record(L"CheckBox3", JournalEntry::Service, kService, std::move(prior), std::move(intended));
    r.delayedStart = delayed;
    return r;
}

// The rule for each line runs as follows. If the state now equals the prior state, the line is
// Unchanged. If it equals the state the run wrote, the prior state is written back: Restored.
// Anything else is Skipped, or Forced when forcing. A prior state never read is NotRestorable even
// when forced, and a current state that cannot be read is Skipped. A value's type counts as much
// as its bytes. An absent prior deletes the value, and a service with no prior (not installed
// then) that exists now cannot be put back.
TEST(Restore, TheRuleForEachTarget) {
    const TargetState seven = ValueState(DwordData(7)), zero = ValueState(DwordData(0)), five = ValueState(DwordData(5));
    const JournalRecord dword = Record(L"CheckBox1", JournalEntry::Value, kA, seven, zero);
    // The user had a string where the catalogue writes a number: it comes back with its type and bytes.
    const TargetState text = ValueState({kRegSz, Utf16(L"on")});
    const JournalRecord string = Record(L"CheckBox1", JournalEntry::Value, kA, text, zero);
    JournalRecord absent = Record(L"CheckBox1", JournalEntry::Value, kA, Absent(), zero);
    // The value's own key already existed before the run, so putting the value back removes no
    // key.
    absent.deepestExistingKey = kKey;
    const JournalRecord task = Record(L"CheckBox4", JournalEntry::Task, kTask, Word(L"enabled"), Word(L"disabled"));
    const JournalRecord hibernation = Record(L"CheckBox7", JournalEntry::Hibernation, kHibernation, Word(L"on"), Word(L"off"));
    using O = RestoreOutcome;
    const RuleCase cases[] = {
        {"value as before", dword, seven, false, O::Unchanged, seven},
        {"value as the run left it", dword, zero, false, O::Restored, seven},
        {"value changed since", dword, five, false, O::Skipped, five},
        {"value changed since, forced", dword, five, true, O::Forced, seven},
        {"value unreadable", dword, Unreadable(), false, O::Skipped, Unreadable()},
        {"a string where the run wrote a number", string, zero, false, O::Restored, text},
        {"a string of another type is no match", string, ValueState({kRegExpandSz, Utf16(L"on")}), false, O::Skipped,
         ValueState({kRegExpandSz, Utf16(L"on")})},
        {"absent value, as the run left it", absent, zero, false, O::Restored, Absent()},
        {"absent value, as before", absent, Absent(), false, O::Unchanged, Absent()},
        {"absent value, changed since", absent, five, false, O::Skipped, five},
        {"absent value, changed since, forced", absent, five, true, O::Forced, Absent()},
        {"value never read before the run", Record(L"CheckBox1", JournalEntry::Value, kA, Unreadable(), zero), zero,
         true, O::NotRestorable, zero},
        {"delayed automatic start put back", ServiceRecord(Word(L"auto"), Word(L"disabled"), true), Word(L"disabled"),
         false, O::Restored, Word(L"delayed-auto")},
        {"delayed start read as its own word", ServiceRecord(Word(L"delayed-auto"), Word(L"disabled")),
         Word(L"delayed-auto"), false, O::Unchanged, Word(L"delayed-auto")},
        {"service changed since", ServiceRecord(Word(L"demand"), Word(L"disabled")), Word(L"auto"), false, O::Skipped,
         Word(L"auto")},
        {"service changed since, forced", ServiceRecord(Word(L"demand"), Word(L"disabled")), Word(L"auto"), true,
         O::Forced, Word(L"demand")},
        {"service not installed then and now", ServiceRecord(NotApplicable(), Word(L"disabled")), NotApplicable(), false,
         O::Unchanged, NotApplicable()},
        {"service installed since", ServiceRecord(NotApplicable(), Word(L"disabled")), Word(L"disabled"), true,
         O::NotRestorable, Word(L"disabled")},
        {"task as the run left it", task, Word(L"disabled"), false, O::Restored, Word(L"enabled")},
        {"task as before", task, Word(L"enabled"), false, O::Unchanged, Word(L"enabled")},
        {"hibernation as the run left it", hibernation, Word(L"off"), false, O::Restored, Word(L"on")},
    };
    for (const RuleCase& c : cases) {
        RestoreMachine machine;
        // The key is present, so the absent-value cases find nothing the run created to remove.
        machine.targets = {{c.record.target, c.current}};
        machine.keys = {{HKLM, kKey}};
        RecordingRestore restore(machine);
        const RestoreResult result = RestoreRun(Journal({c.record}), restore.ForRestore(), restore.Hands(), Options(c.force));
        ASSERT_EQ(result.lines.size(), 1u) << c.name;
        EXPECT_EQ(OutcomeName(result.lines[0].outcome), std::wstring(OutcomeName(c.outcome))) << c.name;
        EXPECT_EQ(Spell(restore.Read(c.record.target)), Spell(c.after)) << c.name;
        EXPECT_EQ(restore.Read(c.record.target), c.after) << c.name;  // type and bytes exactly
        // Among these cases only a Skipped line makes the exit status 1. Unchanged, NotRestorable,
        // Restored and Forced all give 0.
        const bool done = c.outcome != O::Skipped;
        EXPECT_EQ(result.ExitStatus(), done ? 0 : 1) << c.name;
        // Nothing is touched where nothing is to be put back.
        if (c.outcome != O::Restored && c.outcome != O::Forced) {
            EXPECT_TRUE(restore.Calls().empty()) << c.name;
        }
    }
}

TEST(Restore, WalksTheJournalBackwardsSoTheFirstPriorStateWins) {
    // Two boxes of one run wrote the same value: the value before the run comes back, not the one between.
    const TargetState before = ValueState(DwordData(3)), between = ValueState(DwordData(0)), after = ValueState(DwordData(1));
    RestoreMachine machine;
    machine.targets = {{kA, after}};
    RecordingRestore restore(machine);
    // Walked backwards, the second line sees 1 (its intended state) and writes back 0. The first
    // line then sees 0 and writes back 3, so the value ends as before the run rather than as
    // between its lines.
    const JournalContents journal = Journal({Record(L"CheckBox1", JournalEntry::Value, kA, before, between),
                                             Record(L"CheckBox1", JournalEntry::Value, kA, between, after)});
    const RestoreResult result = RestoreRun(journal, restore.ForRestore(), restore.Hands(), Options());
    EXPECT_EQ(restore.Read(kA), before);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0].record.intended, after);  // the journal's last line first
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Restored);
    EXPECT_EQ(result.lines[1].outcome, RestoreOutcome::Restored);
    EXPECT_EQ(result.ExitStatus(), 0);

    // Restored again: the value is as before the run, which is as before each of its lines.
    const RestoreResult again = RestoreRun(journal, restore.ForRestore(), restore.Hands(), Options());
    // Both lines read as Unchanged, though the second line's own prior is 0 and the value is now
    // 3.
    EXPECT_EQ(again.lines[0].outcome, RestoreOutcome::Unchanged);
    EXPECT_EQ(again.lines[1].outcome, RestoreOutcome::Unchanged);
    EXPECT_EQ(again.ExitStatus(), 0);
}

TEST(Restore, AServiceTheRunStoppedIsStartedAgain) {
    RestoreMachine machine;
    machine.targets = {{kService, Word(L"disabled")}};
    RecordingRestore restore(machine);
    JournalRecord r = ServiceRecord(Word(L"auto"), Word(L"disabled"), false);
    // The service was running before the run, so a restore must start it again after setting its
    // start type.
    r.running = true;
    const RestoreResult result = RestoreRun(Journal({r}), restore.ForRestore(), restore.Hands(), Options());
    // The start type goes back first, with "not-delayed" because the record says the start was not
    // delayed, and only then is the service started.
    EXPECT_EQ(restore.Calls(), (std::vector<std::wstring>{L"SetServiceStart Svc auto not-delayed", L"StartServiceAgain Svc"}));
    EXPECT_EQ(result.ExitStatus(), 0);

    // A failed start is a failed line: the service is not as it was.
    RecordingRestore failing(machine);
    // The start type is still set, but the failed start marks the whole line Failed and makes the
    // exit status 1.
    failing.Inject(L"StartServiceAgain", RecordingRestore::Injection::Fail);
    const RestoreResult failed = RestoreRun(Journal({r}), failing.ForRestore(), failing.Hands(), Options());
    EXPECT_EQ(failed.lines[0].outcome, RestoreOutcome::Failed);
    EXPECT_EQ(failed.ExitStatus(), 1);
}

// `recorded` holds the rules of that name that existed before the run, and `now` the ones there
// now. Rules of the name that are not in `recorded` are removed. A recorded rule that is gone
// cannot be recreated, so that line is NotRestorable and the restore still exits with 0.
TEST(Restore, FirewallRulesOfTheNameNotRecordedAreRemovedDeletedOnesCannotComeBack) {
    const FirewallRuleRecord users{L"in", L"allow", L"C:\\App\\a.exe", true}, runs{L"in", L"block", L"", true};
    struct Case {
        const char* name;
        TargetState prior, intended;
        std::vector<FirewallRuleRecord> recorded, now;
        RestoreOutcome outcome;
        std::vector<FirewallRuleRecord> after;
    } cases[] = {
        {"the run added a rule", Absent(), Word(L"present"), {}, {runs}, RestoreOutcome::Restored, {}},
        {"the run added one beside the user's", Word(L"present"), Word(L"present"), {users}, {users, runs},
         RestoreOutcome::Restored, {users}},
        {"as before", Word(L"present"), Word(L"present"), {users}, {users}, RestoreOutcome::Unchanged, {users}},
        {"the run deleted the user's rule", Word(L"present"), Absent(), {users}, {}, RestoreOutcome::NotRestorable, {}},
    };
    for (const Case& c : cases) {
        RestoreMachine machine;
        machine.rules[L"Block X"] = c.now;
        RecordingRestore restore(machine);
        JournalRecord r = Record(L"CheckBox5", JournalEntry::Rule, kRule, c.prior, c.intended);
        r.rules = c.recorded;
        const RestoreResult result = RestoreRun(Journal({r}), restore.ForRestore(), restore.Hands(), Options());
        EXPECT_EQ(result.lines[0].outcome, c.outcome) << c.name;
        EXPECT_EQ(restore.Machine().rules.at(L"Block X"), c.after) << c.name;
        EXPECT_EQ(result.ExitStatus(), 0) << c.name;  // what cannot be put back does not fail the restore
    }
}

// ---- keys the run created ----

struct KeyCase {
    const char* name;
    // Keys created in the machine besides the four levels of the deep path.
    std::vector<std::pair<RegistryRoot, std::wstring>> otherThings;  // besides the created keys
    std::vector<KnownTarget> otherValues;
    // The levels of the deep path that must still exist after the restore.
    std::vector<std::wstring> left;  // the levels that must still exist
};

// All four levels exist now, but the first record says only \Software existed before the run, so
// the three levels below it were created by the run. Once both values are gone, the created levels
// are removed from the deepest up, each only while it is empty. The first level holding someone's
// value or subkey stops the removal, and it and every level above it stay.
TEST(Restore, KeysTheRunCreatedAreRemovedOnlyWhenEmpty) {
    const Target c = Value(HKCU, kDeep, L"C"), d = Value(HKCU, kDeep, L"D");
    const KeyCase cases[] = {
        {"all empty again: every created level goes", {}, {}, {L"\\Software"}},
        {"someone's value in a created parent", {}, {{Value(HKCU, L"\\Software\\Vorlisk Test", L"mine"), ValueState(DwordData(1))}},
         {L"\\Software", L"\\Software\\Vorlisk Test"}},
        {"someone's subkey beside the created one", {{HKCU, L"\\Software\\Vorlisk Test\\Deep\\Other"}}, {},
         {L"\\Software", L"\\Software\\Vorlisk Test", L"\\Software\\Vorlisk Test\\Deep"}},
        {"someone's value in the value's own key", {}, {{Value(HKCU, kDeep, L"mine"), ValueState(DwordData(1))}},
         {L"\\Software", L"\\Software\\Vorlisk Test", L"\\Software\\Vorlisk Test\\Deep", kDeep}},
    };
    for (const KeyCase& k : cases) {
        RestoreMachine machine;
        machine.keys = {{HKCU, L"\\Software"}, {HKCU, L"\\Software\\Vorlisk Test"}, {HKCU, L"\\Software\\Vorlisk Test\\Deep"},
                        {HKCU, kDeep}};
        machine.keys.insert(machine.keys.end(), k.otherThings.begin(), k.otherThings.end());
        machine.targets = {{c, ValueState(DwordData(1))}, {d, ValueState(StringData(L"x"))}};
        machine.targets.insert(machine.targets.end(), k.otherValues.begin(), k.otherValues.end());
        RecordingRestore restore(machine);
        // Two values in the key the run created: it can go only once both are gone.
        JournalRecord first = Record(L"CheckBox2", JournalEntry::Value, c, Absent(), ValueState(DwordData(1)));
        first.deepestExistingKey = L"\\Software";
        JournalRecord second = Record(L"CheckBox2", JournalEntry::Value, d, Absent(), ValueState(StringData(L"x")));
        // Walked backwards, this line is restored first and removes nothing. The first line,
        // restored last, removes the created levels once both values are gone.
        second.deepestExistingKey = kDeep;  // the first change made the key
        const RestoreResult result = RestoreRun(Journal({first, second}), restore.ForRestore(), restore.Hands(), Options());
        EXPECT_EQ(result.ExitStatus(), 0) << k.name;
        EXPECT_EQ(restore.Read(c), Absent()) << k.name;
        EXPECT_EQ(restore.Read(d), Absent()) << k.name;
        for (const wchar_t* level : {L"\\Software", L"\\Software\\Vorlisk Test", L"\\Software\\Vorlisk Test\\Deep", kDeep}) {
            const bool kept = std::find(k.left.begin(), k.left.end(), level) != k.left.end();
            EXPECT_EQ(restore.HasKey(HKCU, level), kept) << k.name << ": " << std::string(level, level + wcslen(level));
        }
    }
}

TEST(Restore, AKeyThatCannotBeRemovedFailsItsLine) {
    RestoreMachine machine;
    machine.keys = {{HKLM, L"\\Software"}, {HKLM, kKey}};
    machine.targets = {{kA, ValueState(DwordData(0))}};
    RecordingRestore restore(machine);
    // Deleting the emptied key fails: the line is Failed, its detail names the key's path, and the
    // exit status is 1.
    restore.Inject(L"DeleteKeyIfEmpty", RecordingRestore::Injection::Fail);
    JournalRecord r = Record(L"CheckBox1", JournalEntry::Value, kA, Absent(), ValueState(DwordData(0)));
    r.deepestExistingKey = L"\\Software";
    const RestoreResult result = RestoreRun(Journal({r}), restore.ForRestore(), restore.Hands(), Options());
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Failed);
    EXPECT_NE(result.lines[0].detail.find(kKey), std::wstring::npos);
    EXPECT_EQ(result.ExitStatus(), 1);
}

// ---- the hosts file ----

const std::string kUsersHosts = "127.0.0.1 localhost\n# my own line\r\n10.0.0.1 nas";  // mixed line ends, no last one

// `hosts` is the line naming the side copy and the SHA-256 of the bytes before the run, `left` is
// the hosts-left line with the SHA-256 of the bytes the run left, and `leftBytes` are those bytes.
struct HostsRun {
    JournalRecord hosts, left;
    std::string leftBytes;
};

// An apply that added the block to `before`, as its journal describes it.
HostsRun AppliedBlock(const std::string& before) {
    HostsRun run;
    // Dereferenced as given, since adding the block to these bytes is expected to succeed.
    run.leftBytes = *AddHostsBlockToFile(before);
    run.hosts = Record(L"CheckBox6", JournalEntry::Hosts, kHosts, Absent(), Word(L"present"));
    // The side file, named from the run's start, holds the bytes before the run, and the tests
    // place it in machine.sideFiles under that name.
    run.hosts.sideFile = HostsSideFileName(kRunStart);
    run.hosts.sha256 = Sha256Hex(before);
    run.left = Record(L"CheckBox6", JournalEntry::HostsLeft, kHosts, Absent(), Word(L"present"));
    run.left.sha256 = Sha256Hex(run.leftBytes);
    return run;
}

// The file is exactly as the run left it and the copy matches its SHA-256, so the copy is written
// back whole, with mixed line ends and no final line end.
TEST(Restore, HostsFileAsTheRunLeftItGetsItsOldBytesBack) {
    const HostsRun run = AppliedBlock(kUsersHosts);
    RestoreMachine machine;
    machine.hosts = run.leftBytes;
    machine.sideFiles = {{run.hosts.sideFile, kUsersHosts}};
    RecordingRestore restore(machine);
    const RestoreResult result = RestoreRun(Journal({run.hosts, run.left}), restore.ForRestore(), restore.Hands(), Options());
    EXPECT_EQ(restore.Machine().hosts, kUsersHosts);  // byte for byte, line ends included
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Restored);  // the hosts-left line reports the same change
    EXPECT_EQ(result.lines[1].outcome, RestoreOutcome::Restored);
    EXPECT_EQ(result.ExitStatus(), 0);
}

// Without a hosts-left line there is no SHA-256 of what the run left, yet the whole copy still
// comes back rather than only the block being removed.
TEST(Restore, AnApplyKilledBeforeItNotedWhatItLeftStillGetsTheOldBytesBack) {
    const HostsRun run = AppliedBlock(kUsersHosts);
    RestoreMachine machine;
    machine.hosts = run.leftBytes;
    machine.sideFiles = {{run.hosts.sideFile, kUsersHosts}};
    RecordingRestore restore(machine);
    const RestoreResult result = RestoreRun(Journal({run.hosts}), restore.ForRestore(), restore.Hands(), Options());
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Restored);
    EXPECT_EQ(restore.Machine().hosts, kUsersHosts);  // not merely without the block: its line ends too
}

// When the file has changed since the run, or the copy no longer matches its SHA-256, only the
// run's block is taken out and every other line stays. A block already taken out by hand leaves
// the line Unchanged and the file as it is. lines[1] is the Hosts line, because the walk starts at
// the hosts-left line.
TEST(Restore, HostsFileChangedSinceOnlyLosesTheRunsBlock) {
    const HostsRun run = AppliedBlock(kUsersHosts);
    struct Case {
        const char* name;
        std::string now;
        std::string side;  // what the side file holds now
        RestoreOutcome outcome;
        bool blockAfter;
    } cases[] = {
        {"a line added after the run", run.leftBytes + "192.168.1.1 printer\r\n", kUsersHosts, RestoreOutcome::Restored, false},
        {"a side file that no longer matches its SHA-256", run.leftBytes, kUsersHosts + "x", RestoreOutcome::Restored, false},
        {"the block taken out by hand", kUsersHosts + "\r\n# mine\r\n", kUsersHosts, RestoreOutcome::Unchanged, false},
    };
    for (const Case& c : cases) {
        RestoreMachine machine;
        machine.hosts = c.now;
        machine.sideFiles = {{run.hosts.sideFile, c.side}};
        RecordingRestore restore(machine);
        const RestoreResult result = RestoreRun(Journal({run.hosts, run.left}), restore.ForRestore(), restore.Hands(), Options());
        EXPECT_EQ(result.lines[1].outcome, c.outcome) << c.name;
        EXPECT_EQ(HoldsHostsBlock(*restore.Machine().hosts), c.blockAfter) << c.name;
        // The user's own lines stay.
        if (c.outcome == RestoreOutcome::Restored)
            EXPECT_EQ(*restore.Machine().hosts, *RemoveHostsBlockFromFile(c.now)) << c.name;
        else
            EXPECT_EQ(*restore.Machine().hosts, c.now) << c.name;
    }
}

TEST(Restore, AnUndoThatTookTheBlockOutPutsItBack) {
    const std::string withBlock = *AddHostsBlockToFile(kUsersHosts);
    JournalRecord hosts = Record(L"CheckBox6", JournalEntry::Hosts, kHosts, Word(L"present"), Absent());
    hosts.sideFile = HostsSideFileName(kRunStart);
    hosts.sha256 = Sha256Hex(withBlock);
    // The run was killed before it noted what it left, and the user has added a line since.
    RestoreMachine machine;
    // The copy holds the file with its block, but the file now differs from it by an added line.
    // The block is therefore put back into the current file, and the user's line stays.
    machine.hosts = *RemoveHostsBlockFromFile(withBlock) + "10.1.1.1 added\r\n";
    machine.sideFiles = {{hosts.sideFile, withBlock}};
    RecordingRestore restore(machine);
    const RestoreResult result = RestoreRun(Journal({hosts}, RunKind::Undo), restore.ForRestore(), restore.Hands(), Options());
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Restored);
    EXPECT_TRUE(HoldsHostsBlock(*restore.Machine().hosts));
    EXPECT_NE(restore.Machine().hosts->find("10.1.1.1 added"), std::string::npos);
}

// The hosts file could not be read before the run's change (shared by another program at that
// moment), so there is neither its block's state nor a copy of its bytes: as with every other target
// whose state before the run is not known, nothing is put back and nothing is touched.
TEST(Restore, AHostsFileNeverReadBeforeTheRunIsNotPutBack) {
    const std::string withBlock = *AddHostsBlockToFile(kUsersHosts);
    const JournalRecord applied = Record(L"CheckBox6", JournalEntry::Hosts, kHosts, Unreadable(), Word(L"present"));
    JournalRecord appliedLeft = Record(L"CheckBox6", JournalEntry::HostsLeft, kHosts, Unreadable(), Word(L"present"));
    appliedLeft.sha256 = Sha256Hex(withBlock);
    const JournalRecord undone = Record(L"CheckBox6", JournalEntry::Hosts, kHosts, Unreadable(), Absent());
    // A copy named by the line whose bytes no longer match its SHA-256 says nothing either.
    JournalRecord staleCopy = applied;
    staleCopy.sideFile = HostsSideFileName(kRunStart);
    staleCopy.sha256 = Sha256Hex(kUsersHosts);
    const struct {
        const char* name;
        std::vector<JournalRecord> records;
        RunKind kind;
        std::string now;
        bool force;
    } cases[] = {
        {"the apply's block still there", {applied}, RunKind::Apply, withBlock, false},
        {"the apply's block still there, forced", {applied}, RunKind::Apply, withBlock, true},
        {"the apply noted what it left", {applied, appliedLeft}, RunKind::Apply, withBlock, false},
        {"the undo's block still out", {undone}, RunKind::Undo, kUsersHosts, false},
        {"a copy that no longer matches", {staleCopy}, RunKind::Apply, withBlock, false},
    };
    for (const auto& c : cases) {
        // Every case runs both for real and as a dry run, and each must report NotRestorable, make
        // no call and leave the hosts file as it is.
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
            RestoreMachine machine;
            machine.hosts = c.now;
            // The side file exists but no longer matches any SHA-256 a line records.
            machine.sideFiles = {{HostsSideFileName(kRunStart), kUsersHosts + "changed since"}};
            RecordingRestore restore(machine);
            const RestoreResult result =
                RestoreOrDryRun(Journal(c.records, c.kind), restore, Options(c.force), dryRun);
            ASSERT_EQ(result.lines.size(), c.records.size());
            for (const RestoreLine& line : result.lines)
                EXPECT_EQ(OutcomeName(line.outcome), std::wstring(OutcomeName(RestoreOutcome::NotRestorable)));
            EXPECT_TRUE(restore.Calls().empty());
            EXPECT_EQ(restore.Machine().hosts, c.now);
            EXPECT_EQ(result.ExitStatus(), 0);  // what cannot be put back does not fail the restore
        }
    }
}

// ---- journals refused whole ----

std::string Bytes(const JournalHeader& header, const std::vector<JournalRecord>& records) {
    // The journal as ReadJournal parses it: the header line from FormatHeader, then one line per
    // record from FormatRecord.
    std::string bytes = FormatHeader(header);
    for (const JournalRecord& r : records) bytes += FormatRecord(r);
    return bytes;
}

TEST(Restore, JournalsThatReachBeyondTheCatalogueOrAreDamagedAreRefusedWhole) {
    const JournalRecord good = Record(L"CheckBox1", JournalEntry::Value, kA, ValueState(DwordData(7)), ValueState(DwordData(0)));
    const auto with = [&](JournalRecord r) { return Bytes(Header(), {good, r, good}); };
    JournalRecord deepestElsewhere = good;
    deepestElsewhere.prior = Absent();
    // A prefix of kKey's text that does not end at a backslash, so it is no whole level of the
    // path.
    deepestElsewhere.deepestExistingKey = L"\\Software\\Tes";  // not a whole level of \Software\Test
    JournalRecord sideElsewhere = Record(L"CheckBox6", JournalEntry::Hosts, kHosts, Absent(), Word(L"present"));
    // A side file named by a relative path that climbs out of the journal's folder.
    sideElsewhere.sideFile = L"..\\..\\Windows\\System32\\evil.hosts";
    sideElsewhere.sha256 = Sha256Hex("");
    // A hosts-left line with no hosts line before it.
    JournalRecord left = Record(L"CheckBox6", JournalEntry::HostsLeft, kHosts, Absent(), Word(L"present"));
    left.sha256 = Sha256Hex("");
    std::string badCrc = Bytes(Header(), {good, good, good});
    badCrc[badCrc.find('\n') + 3] ^= 1;  // in the first record, two lines before the end
    std::string badHeader = Bytes(Header(), {good});
    // Replaces the first "\t1\t" in the bytes, which the case takes for the header's version
    // field.
    badHeader.replace(badHeader.find("\t1\t"), 3, "\t2\t");

    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* reason;  // a part of the reason given
    } cases[] = {
        {"a value no step of its box changes", with(Record(L"CheckBox1", JournalEntry::Value,
                                                           Value(HKLM, L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"x"),
                                                           Absent(), ValueState(StringData(L"evil.exe")))),
         L"line 3"},
        {"a value of another box", with(Record(L"CheckBox4", JournalEntry::Value, kA, Absent(), ValueState(DwordData(0)))),
         L"no step of CheckBox4"},
        {"the same key in the other root", with(Record(L"CheckBox1", JournalEntry::Value, Value(HKCU, kKey, L"A"),
                                                       Absent(), ValueState(DwordData(0)))),
         L"no step of CheckBox1"},
        {"a service the catalogue never touches",
         with(Record(L"CheckBox3", JournalEntry::Service, {TargetKind::Service, HKLM, L"WinDefend", {}}, Word(L"auto"),
                     Word(L"disabled"))),
         L"no step"},
        {"a box that does not exist", with(Record(L"CheckBox999", JournalEntry::Value, kA, Absent(), ValueState(DwordData(0)))),
         L"no box"},
        {"a service start that is no start type", with(Record(L"CheckBox3", JournalEntry::Service, kService,
                                                              Word(L"sometimes"), Word(L"disabled"))),
         L"do not fit"},
        {"a value line holding a word", with(Record(L"CheckBox1", JournalEntry::Value, kA, Word(L"present"), Absent())),
         L"do not fit"},
        {"a deepest key that is not a level of the path", with(deepestElsewhere), L"deepest"},
        {"a hosts copy outside the journal's folder", with(sideElsewhere), L"beside the journal"},
        {"a hosts-left line without its hosts line", with(left), L"hosts-left"},
        {"a wrong CRC before the last line", badCrc, L"line 2 fails its CRC"},
        {"a header of another version", badHeader, L"header"},
        {"no header at all", Bytes(Header(), {good}).substr(FormatHeader(Header()).size()), L"header"},
        {"an empty file", "", L"header"},
    };
    for (const Case& c : cases) {
        const std::optional<std::wstring> reason = RefusalOf(ReadJournal(c.bytes), Catalogue());
        ASSERT_TRUE(reason.has_value()) << c.name;
        EXPECT_NE(reason->find(c.reason), std::wstring::npos) << c.name << ": " << std::string(reason->begin(), reason->end());
    }
}

// Lines accepted against the small catalogue: a value from an undo list, a value of a conditional
// step whose path differs only in case, the delayed service, a task and a rule, the hosts pair,
// hibernation, a removed package and a deleted folder.
TEST(Restore, EveryKindOfLineTheCatalogueChangesIsAccepted) {
    JournalRecord hosts = AppliedBlock(kUsersHosts).hosts, left = AppliedBlock(kUsersHosts).left;
    JournalRecord rule = Record(L"CheckBox5", JournalEntry::Rule, kRule, Word(L"present"), Word(L"present"));
    rule.rules = {{L"in", L"block", L"", true}};
    JournalRecord conditional = Record(L"CheckBox2", JournalEntry::Value, Value(HKCU, L"\\SOFTWARE\\vorlisk test\\DEEP\\er", L"d"),
                                       Absent(), ValueState(StringData(L"x")));
    conditional.deepestExistingKey = L"\\SOFTWARE";  // case as Windows spells it
    const std::vector<JournalRecord> records = {
        Record(L"CheckBox1", JournalEntry::Value, Value(HKLM, kKey, L"B"), Unreadable(), Absent()),  // from the undo list
        conditional,
        ServiceRecord(Word(L"auto"), Word(L"disabled"), true),
        Record(L"CheckBox4", JournalEntry::Task, kTask, NotApplicable(), Word(L"disabled")),
        rule, hosts, left,
        Record(L"CheckBox7", JournalEntry::Hibernation, kHibernation, Word(L"on"), Word(L"off")),
        Record(L"CheckBox8", JournalEntry::PackageRemoved, {TargetKind::Package, HKCU, L"Zune", {}}, Word(L"installed"), Absent()),
        Record(L"CheckBox8", JournalEntry::FolderDeleted, {TargetKind::Value, HKLM, L"C:\\Gone", {}}, Word(L"present"), Absent()),
    };
    // A last line cut by a killed run is no reason to refuse.
    std::string bytes = Bytes(Header(), records) + FormatRecord(records[0]).substr(0, 20);
    const JournalContents journal = ReadJournal(bytes);
    EXPECT_TRUE(journal.cutLastLine);
    const std::optional<std::wstring> reason = RefusalOf(journal, Catalogue());
    EXPECT_FALSE(reason.has_value()) << std::string(reason->begin(), reason->end());
}

// CheckBox124 of the real catalogue writes this value and CheckBox12 owns the hosts block, so both
// lines pass. The same value under another name is refused.
TEST(Restore, TheRealCatalogueAcceptsItsOwnTargets) {
    const JournalRecord own = Record(L"CheckBox124", JournalEntry::Value,
                                     Value(HKLM, L"\\Software\\Microsoft\\SQMClient\\Windows", L"CEIPEnable"), Absent(),
                                     ValueState(DwordData(0)));
    JournalRecord hosts = AppliedBlock("").hosts;
    hosts.box = L"CheckBox12";
    EXPECT_FALSE(RefusalOf(ReadJournal(Bytes(Header(), {own, hosts})), TweaksInRunOrder()).has_value());
    JournalRecord elsewhere = own;
    elsewhere.target.name = L"Something";
    EXPECT_TRUE(RefusalOf(ReadJournal(Bytes(Header(), {own, elsewhere})), TweaksInRunOrder()).has_value());
}

TEST(Restore, ACutLastLineIsReportedAndChangesNoExitStatus) {
    const JournalRecord r = Record(L"CheckBox1", JournalEntry::Value, kA, ValueState(DwordData(7)), ValueState(DwordData(0)));
    // Thirty NUL bytes after the record read as a cut last line. The restore still puts the full
    // line back, reports cutLastLine and exits with 0.
    const JournalContents journal = ReadJournal(Bytes(Header(), {r}) + std::string(30, '\0'));
    ASSERT_FALSE(RefusalOf(journal, Catalogue()).has_value());
    RestoreMachine machine;
    machine.targets = {{kA, ValueState(DwordData(0))}};
    RecordingRestore restore(machine);
    const RestoreResult result = RestoreRun(journal, restore.ForRestore(), restore.Hands(), Options());
    EXPECT_TRUE(result.cutLastLine);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.ExitStatus(), 0);
    EXPECT_EQ(restore.Read(kA), ValueState(DwordData(7)));
}

// ---- another user's HKCU ----

TEST(Restore, AnotherUsersHkcuLinesAreLeftAlone) {
    const Target hkcu = Value(HKCU, kDeep, L"C");
    RestoreMachine machine;
    machine.targets = {{hkcu, ValueState(DwordData(1))}, {kA, ValueState(DwordData(0))}};
    const JournalContents journal =
        Journal({Record(L"CheckBox2", JournalEntry::Value, hkcu, ValueState(DwordData(9)), ValueState(DwordData(1))),
                 Record(L"CheckBox1", JournalEntry::Value, kA, ValueState(DwordData(7)), ValueState(DwordData(0)))});
    // A different SID and an empty one are both another user.
    for (const wchar_t* sid : {L"S-1-5-21-1-2-3-1002", L""}) {
        RecordingRestore restore(machine);
        RestoreOptions options = Options(true);  // not even --force reaches another user's values
        options.userSid = sid;
        const RestoreResult result = RestoreRun(journal, restore.ForRestore(), restore.Hands(), options);
        // lines[0] is the HKLM value, because the walk starts at the journal's last line.
        EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Restored);  // HKLM
        EXPECT_EQ(result.lines[1].outcome, RestoreOutcome::OtherUser);
        EXPECT_EQ(restore.Read(hkcu), ValueState(DwordData(1)));
        // An OtherUser line makes the exit status 1, though the HKLM line was restored.
        EXPECT_EQ(result.ExitStatus(), 1);
    }
    RecordingRestore same(machine);
    // With the journal's own SID, the HKCU value comes back to 9 and the restore exits with 0.
    EXPECT_EQ(RestoreRun(journal, same.ForRestore(), same.Hands(), Options()).ExitStatus(), 0);
    EXPECT_EQ(same.Read(hkcu), ValueState(DwordData(9)));
}

// ---- the restore as a run: dry run, its own journal, read-back ----

TEST(Restore, ADryRunDecidesEverythingAndChangesNothing) {
    const HostsRun run = AppliedBlock(kUsersHosts);
    RestoreMachine machine;
    machine.targets = {{kA, ValueState(DwordData(5))}, {kService, Word(L"disabled")}};
    machine.hosts = run.leftBytes;
    machine.sideFiles = {{run.hosts.sideFile, kUsersHosts}};
    const JournalContents journal = Journal({
        Record(L"CheckBox1", JournalEntry::Value, kA, ValueState(DwordData(7)), ValueState(DwordData(0))),
        ServiceRecord(Word(L"auto"), Word(L"disabled")), run.hosts, run.left});
    // A dry run, forced or not, decides each line as a real run would and makes no call. The value
    // reads 5, neither its prior state nor what the run wrote, so it is Skipped or Forced, and the
    // exit status follows as it would for real.
    for (const bool force : {false, true}) {
        RecordingRestore restore(machine);
        const RestoreResult result = RestoreDryRun(journal, restore.ForRestore(), Options(force));
        EXPECT_TRUE(restore.Calls().empty());
        ASSERT_EQ(result.lines.size(), 4u);
        EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Restored);  // hosts-left
        EXPECT_EQ(result.lines[1].outcome, RestoreOutcome::Restored);  // hosts
        EXPECT_EQ(result.lines[2].outcome, RestoreOutcome::Restored);  // service
        EXPECT_EQ(result.lines[3].outcome, force ? RestoreOutcome::Forced : RestoreOutcome::Skipped);
        EXPECT_EQ(result.ExitStatus(), force ? 0 : 1);
    }
}

// RestoreLineText gives tab-separated fields: the box, the kind of line, the root, the path, the
// value name and the outcome's name. Fields a target lacks are "-", and an empty value name is
// "@".
TEST(Restore, ItsLinesSpellTargetsAsStatusDoes) {
    JournalRecord key = Record(L"CheckBox8", JournalEntry::KeyDeleted, Value(HKCU, L"\\Software\\Gone", {}), Word(L"present"), Absent());
    const struct {
        RestoreLine line;
        const wchar_t* text;
    } cases[] = {
        {{Record(L"CheckBox1", JournalEntry::Value, Value(HKLM, kKey, L""), Absent(), Absent()), RestoreOutcome::Restored, {}},
         L"CheckBox1\tvalue\tHKLM\t\\Software\\Test\t@\trestored"},
        {{ServiceRecord(Word(L"auto"), Word(L"disabled")), RestoreOutcome::Skipped, {}}, L"CheckBox3\tservice\t-\tSvc\t-\tskipped"},
        {{AppliedBlock("").left, RestoreOutcome::Forced, {}}, L"CheckBox6\thosts\t-\t-\t-\tforced"},
        {{Record(L"CheckBox8", JournalEntry::PackageRemoved, {TargetKind::Package, HKCU, L"Zune", {}}, Word(L"installed"), Absent()),
          RestoreOutcome::NotRestorable, {}},
         L"CheckBox8\tpackage\t-\tZune\t-\tnot-restorable"},
        {{key, RestoreOutcome::NotRestorable, {}}, L"CheckBox8\tkey-deleted\tHKCU\t\\Software\\Gone\t-\tnot-restorable"},
        {{Record(L"CheckBox2", JournalEntry::Value, Value(HKCU, kDeep, L"C"), Absent(), Absent()), RestoreOutcome::OtherUser, {}},
         L"CheckBox2\tvalue\tHKCU\t\\Software\\Vorlisk Test\\Deep\\Er\tC\tother-user"},
    };
    for (const auto& c : cases) EXPECT_EQ(RestoreLineText(c.line), c.text);
}

// A sink that keeps the restore's own journal in memory.
struct MemoryJournal {
    std::string bytes;
    JournalWriter writer{[] {
        // The restore's own header: a Restore run starting at kRestoreStart that names the run's
        // id in `restores`.
        JournalHeader header = Header(RunKind::Restore);
        header.start = kRestoreStart;
        header.restores = JournalId(kRunStart);
        return header;
    }(), [this]() -> std::unique_ptr<JournalSink> { return std::make_unique<Sink>(bytes); }};

    struct Sink : JournalSink {
        explicit Sink(std::string& to) : to(to) {}
        // Appends the bytes and reports success every time; Flush also always succeeds.
        bool Write(std::string_view b) override { return to += b, true; }
        bool Flush() override { return true; }
        std::string& to;
    };
};

// A restore writes its own journal, and restoring that journal must bring back the state after the
// run. The state covers a value of another type, a value created together with its keys, a delayed
// service and the hosts block.
TEST(Restore, ARestoreOfTheRestoreBringsBackTheStateAfterTheRun) {
    // After an apply: a value it changed, one it created in a new key, the service, the hosts block.
    const Target c = Value(HKCU, kDeep, L"C");
    const HostsRun run = AppliedBlock(kUsersHosts);
    RestoreMachine afterRun;
    afterRun.keys = {{HKCU, L"\\Software"}, {HKCU, L"\\Software\\Vorlisk Test"}, {HKCU, L"\\Software\\Vorlisk Test\\Deep"}, {HKCU, kDeep}};
    afterRun.targets = {{kA, ValueState(DwordData(0))}, {c, ValueState(DwordData(1))}, {kService, Word(L"disabled")}};
    afterRun.hosts = run.leftBytes;
    afterRun.sideFiles = {{run.hosts.sideFile, kUsersHosts}};
    JournalRecord created = Record(L"CheckBox2", JournalEntry::Value, c, Absent(), ValueState(DwordData(1)));
    created.deepestExistingKey = L"\\Software";
    const JournalContents journal = Journal({
        Record(L"CheckBox1", JournalEntry::Value, kA, ValueState({kRegSz, Utf16(L"user's")}), ValueState(DwordData(0))),
        created, ServiceRecord(Word(L"auto"), Word(L"disabled"), true), run.hosts, run.left});

    RecordingRestore restore(afterRun);
    MemoryJournal own;
    const RestoreResult first = RestoreRun(journal, restore.ForRestore(), restore.Hands(&own.writer), Options());
    ASSERT_EQ(first.ExitStatus(), 0);
    EXPECT_EQ(restore.Read(kA), ValueState({kRegSz, Utf16(L"user's")}));
    EXPECT_FALSE(restore.HasKey(HKCU, L"\\Software\\Vorlisk Test"));
    EXPECT_EQ(restore.Machine().hosts, kUsersHosts);

    // The restore's journal is a journal like any other, and it is accepted.
    const JournalContents ownJournal = ReadJournal(own.bytes);
    ASSERT_FALSE(RefusalOf(ownJournal, Catalogue()).has_value()) << own.bytes;
    EXPECT_EQ(ownJournal.header->kind, RunKind::Restore);
    EXPECT_EQ(ownJournal.header->restores, L"20261215-083015-123");
    // The restore walked the run's journal backwards, so its own lines come in that order: hosts,
    // hosts-left, service, then the two values.
    ASSERT_EQ(ownJournal.records.size(), 5u);  // hosts, hosts-left, service, two values
    EXPECT_EQ(ownJournal.records[0].entry, JournalEntry::Hosts);
    // The restore's copy of the hosts file is named from its own start and holds the bytes the run
    // left. Its hosts-left line records the SHA-256 of the bytes the restore left, which are the
    // user's.
    EXPECT_EQ(ownJournal.records[0].sideFile, L"20261216-090000-000.hosts");
    EXPECT_EQ(restore.Machine().sideFiles.at(L"20261216-090000-000.hosts"), run.leftBytes);
    EXPECT_EQ(ownJournal.records[1].entry, JournalEntry::HostsLeft);
    EXPECT_EQ(ownJournal.records[1].sha256, Sha256Hex(kUsersHosts));

    // Restoring the restore puts back what the apply left, byte for byte.
    RecordingRestore again(restore.Machine());
    RestoreOptions later = Options();
    // A later start names the second restore's side file apart from the first one's.
    later.start = {2026, 12, 17, 0, 0, 0, 0};
    const RestoreResult second = RestoreRun(ownJournal, again.ForRestore(), again.Hands(), later);
    EXPECT_EQ(second.ExitStatus(), 0);
    for (const KnownTarget& known : afterRun.targets) EXPECT_EQ(again.Read(known.target), known.state);
    EXPECT_EQ(again.Machine().hosts, run.leftBytes);
}

// A run killed after it made a value's key and before it wrote the value: the value is as before,
// the key the run made is not.
TEST(Restore, AKeyLeftBehindByAKilledRunGoesWhenEmpty) {
    const Target c = Value(HKCU, kDeep, L"C");
    const struct {
        const char* name;
        std::vector<KnownTarget> others;  // besides the absent value
        bool dryRun;
        RestoreOutcome outcome;
        bool keyLeft;
    } cases[] = {
        {"the empty levels the run made go", {}, false, RestoreOutcome::Restored, false},
        {"someone's value in the key keeps it", {{Value(HKCU, kDeep, L"mine"), ValueState(DwordData(1))}}, false,
         RestoreOutcome::Unchanged, true},
        {"a dry run says so and changes nothing", {}, true, RestoreOutcome::Restored, true},
    };
    for (const auto& k : cases) {
        RestoreMachine machine;
        machine.keys = {{HKCU, L"\\Software"}, {HKCU, L"\\Software\\Vorlisk Test"}, {HKCU, L"\\Software\\Vorlisk Test\\Deep"},
                        {HKCU, kDeep}};
        machine.targets = k.others;
        RecordingRestore restore(machine);
        JournalRecord r = Record(L"CheckBox2", JournalEntry::Value, c, Absent(), ValueState(DwordData(1)));
        r.deepestExistingKey = L"\\Software";
        MemoryJournal own;
        // Each case passes an own journal, though a dry run ignores it.
        const RestoreResult result = RestoreOrDryRun(Journal({r}), restore, Options(), k.dryRun, &own.writer);
        ASSERT_EQ(result.lines.size(), 1u) << k.name;
        EXPECT_EQ(result.lines[0].outcome, k.outcome) << k.name;
        EXPECT_EQ(result.ExitStatus(), 0) << k.name;
        EXPECT_EQ(restore.HasKey(HKCU, L"\\Software\\Vorlisk Test"), k.keyLeft) << k.name;
        EXPECT_TRUE(restore.HasKey(HKCU, L"\\Software")) << k.name;
        EXPECT_EQ(restore.Read(c), Absent()) << k.name;
        // Written ahead of the removal, as every change of a restore.
        if (!k.dryRun) {
            EXPECT_EQ(ReadJournal(own.bytes).records.size(), 1u) << k.name;
        }
    }
    // Where the key was there before the run, nothing is done.
    RestoreMachine machine;
    machine.keys = {{HKCU, kDeep}};
    RecordingRestore restore(machine);
    JournalRecord r = Record(L"CheckBox2", JournalEntry::Value, c, Absent(), ValueState(DwordData(1)));
    r.deepestExistingKey = kDeep;
    const RestoreResult result = RestoreRun(Journal({r}), restore.ForRestore(), restore.Hands(), Options());
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Unchanged);
    EXPECT_TRUE(restore.Calls().empty());
    EXPECT_TRUE(restore.HasKey(HKCU, kDeep));
}

TEST(Restore, AJournalThatCannotBeWrittenStopsBeforeTheChange) {
    RestoreMachine machine;
    machine.targets = {{kA, ValueState(DwordData(0))}, {kService, Word(L"disabled")}};
    RecordingRestore restore(machine);
    // The sink factory returns no sink, so the restore cannot write ahead of any change.
    JournalWriter broken(Header(RunKind::Restore), [] { return std::unique_ptr<JournalSink>(); });
    const JournalContents journal = Journal({
        Record(L"CheckBox1", JournalEntry::Value, kA, ValueState(DwordData(7)), ValueState(DwordData(0))),
        ServiceRecord(Word(L"auto"), Word(L"disabled"))});
    const RestoreResult result = RestoreRun(journal, restore.ForRestore(), restore.Hands(&broken), Options());
    EXPECT_TRUE(restore.Calls().empty());
    EXPECT_TRUE(result.stopped);
    // The walk starts at the journal's last line, the service. It stops there with that line
    // Failed, sets `stopped`, and never reaches the value.
    ASSERT_EQ(result.lines.size(), 1u);  // the walk ends at the line it could not cover
    EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Failed);
    EXPECT_EQ(result.ExitStatus(), 1);
}

TEST(Restore, AChangeThatDoesNotHoldFailsOnReadBack) {
    RestoreMachine machine;
    machine.targets = {{kA, ValueState(DwordData(0))}, {kTask, Word(L"disabled")}};
    const JournalContents journal = Journal({
        Record(L"CheckBox1", JournalEntry::Value, kA, ValueState(DwordData(7)), ValueState(DwordData(0))),
        Record(L"CheckBox4", JournalEntry::Task, kTask, Word(L"enabled"), Word(L"disabled"))});
    // Whether setting the task fails outright or seems to work but changes nothing, the read-back
    // finds the task not as before, so the line is Failed.
    for (const auto injection : {RecordingRestore::Injection::Fail, RecordingRestore::Injection::NoEffect}) {
        RecordingRestore restore(machine);
        restore.Inject(L"SetTaskEnabled", injection);
        const RestoreResult result = RestoreRun(journal, restore.ForRestore(), restore.Hands(), Options());
        EXPECT_EQ(result.lines[0].outcome, RestoreOutcome::Failed);
        EXPECT_EQ(result.lines[1].outcome, RestoreOutcome::Restored);  // the walk goes on
        EXPECT_EQ(result.ExitStatus(), 1);
    }
}

// ---- which run a bare `restore` takes ----

TEST(Restore, WithoutAnIdTheNewestRunNoLaterRestoreRestored) {
    // Builds a summary with the given id, kind and, for a restore, the id of the run it restored.
    const auto run = [](const wchar_t* id, RunKind kind, const wchar_t* restores = L"") {
        JournalSummary s{id, Header(kind)};
        s.header.restores = restores;
        return s;
    };
    const wchar_t* a = L"20260101-000000-000";
    const wchar_t* b = L"20260102-000000-000";
    const wchar_t* r = L"20260103-000000-000";
    const struct {
        const char* name;
        std::vector<JournalSummary> runs;
        std::optional<std::wstring> chosen;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"the newest of two", {run(b, RunKind::Undo), run(a, RunKind::Apply)}, b},
        {"the newest restored: the one before it", {run(a, RunKind::Apply), run(b, RunKind::Apply), run(r, RunKind::Restore, b)}, a},
        {"a restore is never chosen", {run(r, RunKind::Restore, a), run(a, RunKind::Apply)}, std::nullopt},
        {"a restore older than the run does not count", {run(a, RunKind::Restore, b), run(b, RunKind::Apply)}, b},
    };
    // Ids order runs by time whatever their order in the list. A bare restore takes the newest run
    // that is no restore, passing over each run named by a later restore. A restore named by a run
    // older than itself (the last case) does not count. Where the newest run was restored and
    // nothing else is left, nothing is chosen.
    for (const auto& c : cases) EXPECT_EQ(NewestUnrestoredRun(c.runs), c.chosen) << c.name;
}

}  // namespace
}  // namespace vorlisk
