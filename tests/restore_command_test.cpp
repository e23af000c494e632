// `vorlisk-cli restore` as a run of its own, on a journal folder and a machine described in memory:
// the lock, the choice of the run, refusals before any change, its own journal, its report.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "cli/restore_command.h"
#include "tests/support/recording_restore.h"

namespace vorlisk {
namespace {

// The user that the journals name in their headers and the session runs as; the restore copies it
// into its own header.
const wchar_t* const kSid = L"S-1-5-21-1-2-3-1001";
// The only target any journal here touches.
const Target kCeip{TargetKind::Value, RegistryRoot::HKLM, L"\\Software\\Microsoft\\SQMClient\\Windows", L"CEIPEnable"};
// The session's clock always answers this: later than kFirst and kSecond, earlier than the
// tomorrow run below.
const JournalTime kNow{2026, 12, 20, 10, 0, 0, 0};

// A journal folder in memory. Names come from map keys, so they are sorted. A name in untrusted is
// listed but cannot be read. Every TakeLock answers lock and records what it was taken for.
class MemoryStore : public JournalStore {
public:
    std::map<std::wstring, std::string> files;
    std::set<std::wstring> untrusted;  // listed, but not to be read
    Lock lock = Lock::Taken;

    std::vector<std::wstring> Names() override {
        std::vector<std::wstring> names;
        for (const auto& [name, bytes] : files) names.push_back(name);
        return names;
    }
    std::optional<std::string> Read(const std::wstring& name) override {
        const auto file = files.find(name);
        if (file == files.end() || untrusted.count(name)) return std::nullopt;
        return file->second;
    }
    bool Remove(const std::wstring& name) override { return files.erase(name) != 0; }
    std::vector<LockFor> locks;
    Lock TakeLock(LockFor what) override {
        locks.push_back(what);
        return lock;
    }
};

// Appends each write to the string it refers to, which must outlive it; Write and Flush never
// fail.
struct FileSink : JournalSink {
    explicit FileSink(std::string& to) : to(to) {}
    bool Write(std::string_view bytes) override { return to += bytes, true; }
    bool Flush() override { return true; }
    std::string& to;
};

// An apply of CheckBox124 that set CEIPEnable to 0 where it was 5.
std::string ApplyJournal(JournalTime start, RunKind kind = RunKind::Apply, std::wstring restores = {}) {
    JournalHeader header;
    header.start = start;
    header.kind = kind;
    header.userSid = kSid;
    header.boxes = {L"CheckBox124"};
    header.restores = std::move(restores);
    JournalRecord r;
    r.box = L"CheckBox124";
    r.target = kCeip;
    r.prior = ValueState(DwordData(5));
    r.intended = ValueState(DwordData(0));
    // One header line followed by one record: prior 5, intended 0.
    return FormatHeader(header) + FormatRecord(r);
}

// CEIPEnable as the machine holds it now: as the run left it unless told.
RestoreMachine Machine(TargetState ceip) {
    RestoreMachine m;
    m.targets = {{kCeip, std::move(ceip)}};
    return m;
}

struct Fixture {
    // By default the machine holds 0, exactly what the run intended, so a restore finds nothing
    // changed by hand.
    explicit Fixture(TargetState ceip = ValueState(DwordData(0))) : machine(Machine(std::move(ceip))) {}

    MemoryStore store;
    RecordingRestore machine;
    std::string ownJournal;
    bool ownJournalOpened = false;
    JournalTime ownJournalId;

    struct Result {
        int status;
        std::string out, err;
    };
    // Builds a new session each time against the same store and machine, so a second Run sees what
    // the first left behind. The last callback notes that the run opened its own journal and under
    // which id, and writes it into ownJournal.
    Result Run(RestoreRequest request) {
        RestoreSession session{store, machine.Reads(), machine, machine, kSid, [] { return kNow; }, BuildVariant::X64,
                               [this](const JournalTime& id) {
                                   ownJournalOpened = true;
                                   ownJournalId = id;
                                   return std::make_unique<FileSink>(ownJournal);
                               }};
        StringOutput out, err;
        const int status = RunRestore(request, session, out, err);
        return {status, out.str(), err.str()};
    }
};

const JournalTime kFirst{2026, 12, 1, 8, 0, 0, 0}, kSecond{2026, 12, 2, 8, 0, 0, 0};

TEST(RestoreCommand, RestoresTheNamedRunAndWritesItsOwnJournal) {
    Fixture f;
    f.store.files = {{L"20261201-080000-000.journal", ApplyJournal(kFirst)}, {L"run.lock", ""}};
    // The request fields are the run's id, the dry-run flag and the force flag, judging by how the
    // other tests use them.
    const auto r = f.Run({L"20261201-080000-000", false, false});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CheckBox124\tvalue\tHKLM\t\\Software\\Microsoft\\SQMClient\\Windows\tCEIPEnable\trestored\n");
    EXPECT_EQ(f.machine.Read(kCeip), ValueState(DwordData(5)));
    const JournalContents own = ReadJournal(f.ownJournal);
    ASSERT_TRUE(own.header.has_value());
    EXPECT_EQ(own.header->kind, RunKind::Restore);
    EXPECT_EQ(own.header->restores, L"20261201-080000-000");
    EXPECT_EQ(own.header->start, kNow);
    EXPECT_EQ(own.header->userSid, kSid);
    EXPECT_EQ(own.header->boxes, std::vector<std::wstring>{L"CheckBox124"});
    ASSERT_EQ(own.records.size(), 1u);
    // The own record reverses the run: prior is what the machine held (0), intended is the run's
    // prior (5).
    EXPECT_EQ(own.records[0].prior, ValueState(DwordData(0)));
    EXPECT_EQ(own.records[0].intended, ValueState(DwordData(5)));
    EXPECT_EQ(f.ownJournalId, kNow);
    // A restore changes the user's registry too: it holds the user's lock as well.
    EXPECT_EQ(f.store.locks, std::vector<JournalStore::LockFor>{JournalStore::LockFor::Restore});
}

TEST(RestoreCommand, ItsIdFollowsTheNewestRunWhenTheClockIsBehind) {
    Fixture f;
    // The clock was set back: a run of tomorrow is in the folder.
    const JournalTime tomorrow{2026, 12, 31, 8, 0, 0, 0};
    f.store.files = {{L"20261201-080000-000.journal", ApplyJournal(kFirst)},
                     {L"20261231-080000-000.journal", ApplyJournal(tomorrow, RunKind::Restore, L"20261130-080000-000")}};
    const auto r = f.Run({L"20261201-080000-000", false, false});
    EXPECT_EQ(r.status, 0) << r.err;
    // The newest id is tomorrow's 080000-000, ahead of the clock, so the new id takes it and adds
    // one to the last field. Ids then keep rising.
    EXPECT_EQ(JournalId(f.ownJournalId), L"20261231-080000-001");
    EXPECT_EQ(ReadJournal(f.ownJournal).header->start, kNow) << "the header keeps the real start";
}

TEST(RestoreCommand, WithoutAnIdTakesTheNewestRunNoRestoreHasRestored) {
    Fixture f;
    // The second run was restored already: the first is next.
    f.store.files = {{L"20261201-080000-000.journal", ApplyJournal(kFirst)},
                     {L"20261202-080000-000.journal", ApplyJournal(kSecond, RunKind::Undo)},
                     {L"20261203-080000-000.journal",
                      ApplyJournal({2026, 12, 3, 8, 0, 0, 0}, RunKind::Restore, L"20261202-080000-000")}};
    // No id given: the third run restores the second and is itself a restore, so neither is picked
    // and the first is chosen.
    const auto r = f.Run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadJournal(f.ownJournal).header->restores, L"20261201-080000-000");
}

TEST(RestoreCommand, RefusalsChangeNothing) {
    const std::string one = ApplyJournal(kFirst);
    // Where the record line starts, just past the header's newline.
    const std::size_t recordAt = one.find('\n') + 1;
    // The record is appended again, so the damaged copy is not the last line. A bad last line
    // would only be reported as cut off.
    std::string damaged = one + one.substr(recordAt);
    damaged[recordAt + 2] ^= 1;  // the first record fails its CRC, and it is not the last line
    const std::wstring id = L"20261201-080000-000", name = id + L".journal";
    const struct {
        const char* name;
        std::map<std::wstring, std::string> files;
        JournalStore::Lock lock;
        std::wstring id;
        int status;
        const char* err;
    } cases[] = {
        {"another run holds the lock", {{name, one}}, JournalStore::Lock::Busy, {}, 3, "Another Vorlisk run is in progress.\n"},
        {"the lock cannot be taken", {{name, one}}, JournalStore::Lock::Failed, {}, 1, "run lock"},
        {"an unknown id", {{name, one}}, JournalStore::Lock::Taken, L"20261202-080000-000", 2,
         "no run has the id 20261202-080000-000"},
        {"no run at all", {{L"20261201-080000-000.hosts", "x"}}, JournalStore::Lock::Taken, {}, 2, "no run to restore"},
        {"a journal not to be trusted", {{name, one}, {L"untrusted", ""}}, JournalStore::Lock::Taken, id, 2, "cannot be read"},
        {"a damaged journal", {{name, damaged}}, JournalStore::Lock::Taken, id, 2, "line 2 fails its CRC"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.store.files = c.files;
        f.store.lock = c.lock;
        // The marker file only switches on untrustworthiness for the journal, yet it is also
        // listed as a name.
        if (c.files.count(L"untrusted")) f.store.untrusted = {name};
        const auto r = f.Run({c.id});
        EXPECT_EQ(r.status, c.status) << c.name;
        // Only a fragment of the message has to appear in err.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_TRUE(f.machine.Calls().empty()) << c.name;
        EXPECT_FALSE(f.ownJournalOpened) << c.name;
    }
}

TEST(RestoreCommand, ADryRunTellsAndChangesNothing) {
    Fixture f;
    f.store.files = {{L"20261201-080000-000.journal", ApplyJournal(kFirst)}};
    const auto r = f.Run({L"", true, false});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\trestored\n"), std::string::npos);
    EXPECT_TRUE(f.machine.Calls().empty());
    EXPECT_FALSE(f.ownJournalOpened);
}

TEST(RestoreCommand, SkippedLinesSayWhyAndACutLastLineIsOnlyReported) {
    Fixture f(ValueState(DwordData(9)));  // changed by hand since the run
    // No newline after the added text, so it is a cut-off last line.
    f.store.files = {{L"20261201-080000-000.journal", ApplyJournal(kFirst) + "CheckBox1\tval"}};
    auto r = f.Run({});
    // Status 1 because a line was skipped.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "CheckBox124\tvalue\tHKLM\t\\Software\\Microsoft\\SQMClient\\Windows\tCEIPEnable\tskipped\n");
    EXPECT_NE(r.err.find("skipped: changed since the run: REG_DWORD:9"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("last line was cut off"), std::string::npos) << r.err;
    EXPECT_EQ(f.machine.Read(kCeip), ValueState(DwordData(9)));

    // The first run's own journal went into ownJournal, not store.files, so with no id given the
    // same apply run is picked again, this time forced.
    r = f.Run({L"", false, true});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\tforced\n"), std::string::npos);
    EXPECT_EQ(f.machine.Read(kCeip), ValueState(DwordData(5)));
}

}  // namespace
}  // namespace vorlisk
