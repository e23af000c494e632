// The restore point around a run, through a fake restore client, registry and record file: when the
// question comes, what runs, when the point is ended, that the creation frequency is put back exactly
// as it was, its record of the prior state, and what a later start does with a record left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/base/checksum.h"
#include "engine/base/text.h"
#include "engine/journal/journal.h"
#include "engine/run/console_stop.h"
#include "engine/run/restore_point.h"
#include "tests/restore_point_cases.h"

namespace vorlisk {
namespace {

using Events = std::vector<std::string>;

// Spells a value as its numeric type, a colon, then two lower-case hex digits per byte. Type 4
// with bytes A0 05 00 00 gives "4:a0050000", the text kFrequencyBack expects. An empty value gives
// just the type and colon.
std::string Describe(const StoredValue& value) {
    std::string text = std::to_string(value.type) + ":";
    for (std::uint8_t byte : value.bytes) {
        char hex[3];
        // The buffer holds two digits and the terminator; %02x pads bytes below 16, so 5 becomes
        // "05".
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

// Keys by path, each with its values by name; subkeys are not modelled.
using Keys = std::map<std::wstring, std::map<std::wstring, StoredValue>>;

// Keeps the whole machine in `keys` and logs each attempted write and value deletion into the
// shared event list, so a test can check both the order of calls and the final contents.
class FakeRegistry : public MachineRegistry {
public:
    FakeRegistry(Events& events, Keys keys) : keys(std::move(keys)), events_(events) {}

    ValueRead Read(const std::wstring& path, const std::wstring& name) override {
        // Unreadable wins over every other state, so even a missing key reads as Unreadable while
        // it is set.
        if (unreadable) return {ValueRead::State::Unreadable, {}};
        const auto key = keys.find(path);
        if (key == keys.end()) return {ValueRead::State::KeyMissing, {}};
        const auto value = key->second.find(name);
        if (value == key->second.end()) return {ValueRead::State::ValueMissing, {}};
        return {ValueRead::State::Present, value->second};
    }
    bool Write(const std::wstring& path, const std::wstring& name, const StoredValue& value) override {
        // Logged before the refusal check, so a refused write still shows up among the events.
        events_.push_back("set " + ToUtf8(name) + " " + Describe(value));
        if (refuseChanges) return false;
        // operator[] creates the key when it is missing, so writing the frequency into a machine
        // without the key makes the key.
        keys[path][name] = value;
        return true;
    }
    bool DeleteValue(const std::wstring& path, const std::wstring& name) override {
        events_.push_back("delete " + ToUtf8(name));
        if (refuseChanges) return false;
        const auto key = keys.find(path);
        // False when either the key or the value is absent; the event is logged either way.
        return key != keys.end() && key->second.erase(name) == 1;
    }
    // Logs only when a key is really removed. refuseChanges does not apply here, only to values.
    bool DeleteKeyIfEmpty(const std::wstring& path) override {
        const auto key = keys.find(path);
        if (key == keys.end() || !key->second.empty()) return false;
        events_.push_back("delete key");
        keys.erase(key);
        return true;
    }

    // Public so tests can set up a machine directly and compare the whole contents with ==.
    Keys keys;
    bool unreadable = false;
    // Tests may switch this on partway, from inside Begin, to make only the put-back fail.
    bool refuseChanges = false;  // every write and deletion of a value fails

private:
    Events& events_;
};

// The record's file, in memory.
class FakeRecordFile : public FrequencyRecordFile {
public:
    explicit FakeRecordFile(Events& events) : events_(events) {}

    // An untrusted file reads as no record at all while its bytes stay in place, so nothing acts
    // on them.
    std::optional<std::string> Read() override { return untrusted ? std::nullopt : bytes; }
    bool Create(std::string_view written) override {
        events_.push_back("create record");
        // Fails when a record already exists, so an earlier record is never overwritten. The
        // attempt is logged first either way.
        if (refuseCreate || bytes) return false;
        bytes = std::string(written);
        return true;
    }
    // Reports whether there was anything to remove.
    bool Remove() override {
        events_.push_back("remove record");
        const bool had = bytes.has_value();
        bytes.reset();
        return had;
    }

    std::optional<std::string> bytes;
    bool refuseCreate = false;
    bool untrusted = false;

private:
    Events& events_;
};

// Answers Begin with `sequence` (nothing: refused) and notes what the frequency was at that moment.
class FakeClient : public RestorePointClient {
public:
    // `sequence` is what Begin returns: 7 means a point was created, nothing means refused.
    FakeClient(Events& events, FakeRegistry& registry, std::optional<std::int64_t> sequence)
        : events_(events), registry_(registry), sequence_(sequence) {}

    std::optional<std::int64_t> Begin() override {
        events_.push_back("begin");
        // Captured inside the request, so tests can check the frequency reads as the zero at that
        // moment.
        frequencyAtBegin = registry_.Read(kSystemRestoreKey, kCreationFrequencyValue);
        // Lets the worker-thread test confirm that Begin ran off the calling thread.
        beginThread = std::this_thread::get_id();
        // The hook runs in the middle of the request. Tests use it to throw, refuse changes, copy
        // the machine's state or deliver a console signal.
        if (duringBegin) duringBegin();
        return sequence_;
    }
    // Only logs, so "end N" in the events marks where the point ended relative to the run.
    void End(std::int64_t sequence) noexcept override { events_.push_back("end " + std::to_string(sequence)); }

    ValueRead frequencyAtBegin;
    std::thread::id beginThread;
    std::function<void()> duringBegin;

private:
    Events& events_;
    FakeRegistry& registry_;
    std::optional<std::int64_t> sequence_;
};

// Builds the machine for a case. With no key the map is empty. Otherwise the key holds the
// neighbour, plus the frequency when the case has one. The neighbour keeps the key non-empty, so a
// put-back must leave the key in place.
Keys KeysOf(const FrequencyCase& c) {
    Keys keys;
    if (c.keyExists) {
        keys[kSystemRestoreKey][kNeighbourName] = kNeighbour;
        if (c.value) keys[kSystemRestoreKey][kCreationFrequencyValue] = *c.value;
    }
    return keys;
}

// What a case's machine holds at the frequency value.
ValueRead PriorOf(const FrequencyCase& c) {
    // Mirrors what FakeRegistry::Read returns for the same machine, so the two compare equal.
    if (!c.keyExists) return {ValueRead::State::KeyMissing, {}};
    if (!c.value) return {ValueRead::State::ValueMissing, {}};
    return {ValueRead::State::Present, *c.value};
}

// The zero written for the request: a DWORD of four zero bytes.
const StoredValue kZero{kRegDword, {0, 0, 0, 0}};
// Little-endian 0x05A0, which is 1440.
const StoredValue k1440{kRegDword, {0xA0, 0x05, 0, 0}};

// One request's machine: registry, record file and client, sharing one list of events.
struct Request {
    // Declared first so it is built before the registry, record and client, which all hold
    // references to it.
    Events events;
    FakeRegistry registry;
    FakeRecordFile record{events};
    // Declared after registry because it reads the frequency through it.
    FakeClient client;
    // `answer` is what the client's Begin returns.
    Request(Keys keys, std::optional<std::int64_t> answer)
        : registry(events, std::move(keys)), client(events, registry, answer) {}
};

// Runs every case against a created point and a refused one. Whatever the machine held, it holds
// it again once the request returns.
TEST(RestorePointFrequency, IsZeroForTheRequestAndThenExactlyAsBefore) {
    for (const FrequencyCase& c : kFrequencyCases) {
        // 7 is the sequence of a created point; the empty optional means the service refused.
        for (const std::optional<std::int64_t> answer : {std::optional<std::int64_t>(7), std::optional<std::int64_t>()}) {
            SCOPED_TRACE(std::string(c.what) + (answer ? ", point created" : ", refused"));
            Request r(KeysOf(c), answer);
            std::optional<ValueRead> recordedAtBegin;
            // Reads the record as it stood during the request. A missing record parses from "" and
            // so fails to match PriorOf.
            r.client.duringBegin = [&] { recordedAtBegin = ParseFrequencyRecord(r.record.bytes.value_or("")); };
            {
                // Scoped so the destructor of `frequency` runs before the last check.
                ZeroCreationFrequency frequency(r.registry, r.record);
                const std::optional<RestorePoint> point = CreateRestorePoint(r.client, frequency);
                EXPECT_EQ(point.has_value(), answer.has_value());
                // Even a missing key or a string value reads as the DWORD zero during Begin.
                EXPECT_EQ(r.client.frequencyAtBegin, (ValueRead{ValueRead::State::Present, kZero}));
                // On record while it is 0; put back right after the request, while the point is still
                // open, and the record gone.
                EXPECT_EQ(recordedAtBegin, PriorOf(c));
                // The put-back is already done when CreateRestorePoint returns, even though the
                // point may still be open.
                EXPECT_EQ(r.registry.keys, KeysOf(c));
                EXPECT_FALSE(r.record.bytes);
            }
            // The destructor changes nothing further.
            EXPECT_EQ(r.registry.keys, KeysOf(c));
        }
    }
}

// When the value cannot be read, nothing is recorded or written: only the request and its end are
// logged.
TEST(RestorePointFrequency, AValueThatCannotBeReadIsNeverWritten) {
    // Case 2 holds 1440 as a DWORD.
    Request r(KeysOf(kFrequencyCases[2]), 7);
    r.registry.unreadable = true;
    ZeroCreationFrequency frequency(r.registry, r.record);
    // The point is only a temporary here, so it has ended by the time the events are checked.
    EXPECT_TRUE(CreateRestorePoint(r.client, frequency).has_value());
    EXPECT_EQ(r.events, (Events{"begin", "end 7"}));
}

// Without its record a run killed during the request would leave 0 behind for good.
TEST(RestorePointFrequency, AValueWhosePriorStateCannotBeRecordedIsNeverWritten) {
    // A value-missing record, unlike case 2's prior, so a record that was kept can be told apart.
    const std::string earlier = FormatFrequencyRecord({ValueRead::State::ValueMissing, {}});
    for (const bool earlierRecord : {false, true}) {
        SCOPED_TRACE(earlierRecord ? "a record is there already" : "the record cannot be created");
        Request r(KeysOf(kFrequencyCases[2]), 7);
        if (earlierRecord) {
            r.record.bytes = earlier;
        } else {
            r.record.refuseCreate = true;
        }
        {
            ZeroCreationFrequency frequency(r.registry, r.record);
            EXPECT_TRUE(CreateRestorePoint(r.client, frequency).has_value());
        }
        // Only the failed create is logged, then the bare request; no set and no remove follow.
        EXPECT_EQ(r.events, (Events{"create record", "begin", "end 7"}));
        EXPECT_EQ(r.registry.keys, KeysOf(kFrequencyCases[2]));
        // An earlier record is neither replaced nor removed.
        EXPECT_EQ(r.record.bytes, earlierRecord ? std::optional<std::string>(earlier) : std::nullopt);
    }
}

// The key is made for the zero. When the service stores its own value there during the request,
// deleting the frequency leaves the key non-empty, so the key stays.
TEST(RestorePointFrequency, AKeyMadeForTheRequestStaysWhenTheServiceStoredAValueInIt) {
    Request r({}, std::nullopt);
    const StoredValue stored{kRegDword, {9, 0, 0, 0}};
    // Stands for the service writing into the key during Begin.
    r.client.duringBegin = [&] { r.registry.keys[kSystemRestoreKey][L"LastIndex"] = stored; };
    ZeroCreationFrequency frequency(r.registry, r.record);
    CreateRestorePoint(r.client, frequency);
    EXPECT_EQ(r.registry.keys, (Keys{{kSystemRestoreKey, {{L"LastIndex", stored}}}}));
    EXPECT_FALSE(r.record.bytes);
}

// A request that throws still puts the frequency back and removes the record.
TEST(RestorePointFrequency, IsPutBackWhenTheRequestThrows) {
    for (const FrequencyCase& c : kFrequencyCases) {
        SCOPED_TRACE(c.what);
        Request r(KeysOf(c), 7);
        r.client.duringBegin = [] { throw std::runtime_error("lost"); };
        ZeroCreationFrequency frequency(r.registry, r.record);
        // `frequency` is still alive at the checks below, so the restore happened during the
        // unwinding inside CreateRestorePoint, not in a destructor.
        EXPECT_THROW(CreateRestorePoint(r.client, frequency), std::runtime_error);
        EXPECT_EQ(r.registry.keys, KeysOf(c));
        EXPECT_FALSE(r.record.bytes);
    }
}

// The record stays until the value is back: the next start finishes the put-back.
TEST(RestorePointFrequency, ARecordStaysWhileTheValueCannotBePutBack) {
    // The zero lands but the put-back is refused. The record must survive so the next start can
    // finish the job.
    for (const FrequencyCase& c : kFrequencyCases) {
        SCOPED_TRACE(c.what);
        Request r(KeysOf(c), 7);
        // Switched on only once the zero has been written, so only the put-back fails.
        r.client.duringBegin = [&] { r.registry.refuseChanges = true; };
        {
            ZeroCreationFrequency frequency(r.registry, r.record);
            CreateRestorePoint(r.client, frequency);
        }
        EXPECT_EQ(r.registry.Read(kSystemRestoreKey, kCreationFrequencyValue), (ValueRead{ValueRead::State::Present, kZero}));
        // ASSERT, because the next line dereferences the bytes.
        ASSERT_TRUE(r.record.bytes);
        EXPECT_EQ(ParseFrequencyRecord(*r.record.bytes), PriorOf(c));

        r.registry.refuseChanges = false;
        // Stands for the next start, with changes allowed again.
        SettleFrequencyRecord(r.registry, r.record);
        EXPECT_EQ(r.registry.keys, KeysOf(c));
        EXPECT_FALSE(r.record.bytes);
    }
}

// The zero itself is refused, so the machine is unchanged and no record is left behind.
TEST(RestorePointFrequency, AZeroThatCouldNotBeWrittenLeavesNoRecord) {
    Request r(KeysOf(kFrequencyCases[2]), 7);
    r.registry.refuseChanges = true;
    {
        ZeroCreationFrequency frequency(r.registry, r.record);
        CreateRestorePoint(r.client, frequency);
    }
    EXPECT_EQ(r.registry.keys, KeysOf(kFrequencyCases[2]));
    EXPECT_FALSE(r.record.bytes);
}

// ---- The record ----

std::vector<ValueRead> EveryPriorState() {
    // Every case's prior state, plus two more: a value whose type is a bare number, and a 300-byte
    // value to exercise long data.
    std::vector<ValueRead> priors;
    for (const FrequencyCase& c : kFrequencyCases) priors.push_back(PriorOf(c));
    priors.push_back({ValueRead::State::Present, {17, {1, 2}}});  // a type without a name
    priors.push_back({ValueRead::State::Present, {kRegBinary, std::vector<std::uint8_t>(300, 0xC3)}});
    return priors;
}

TEST(FrequencyRecord, EveryPriorStateReadsBackAsWritten) {
    for (const ValueRead& prior : EveryPriorState()) {
        // Each state must survive a format-then-parse round trip.
        const std::string bytes = FormatFrequencyRecord(prior);
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ParseFrequencyRecord(bytes), prior);
        // Exactly one newline, at the very end.
        EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);
    }
}

// A record is one sealed line of three tab-separated fields: a tag, the version 1, and the state.
// The state is key-missing, value-missing, or the type name, a colon and lower-case hex.
TEST(FrequencyRecord, IsOneSealedLineSpellingTheStateAsTheJournalDoes) {
    EXPECT_EQ(FormatFrequencyRecord({ValueRead::State::KeyMissing, {}}), SealedLine("vorlisk-restore-point\t1\tkey-missing"));
    EXPECT_EQ(FormatFrequencyRecord({ValueRead::State::ValueMissing, {}}),
              SealedLine("vorlisk-restore-point\t1\tvalue-missing"));
    EXPECT_EQ(FormatFrequencyRecord({ValueRead::State::Present, k1440}),
              SealedLine("vorlisk-restore-point\t1\tREG_DWORD:a0050000"));
}

TEST(FrequencyRecord, ADamagedRecordIsRefused) {
    // The bytes of 1440 appear as "a005"; changing its first digit to 'b' breaks the seal.
    const std::string good = FormatFrequencyRecord({ValueRead::State::Present, k1440});
    std::string changed = good;
    changed[good.find("a005")] = 'b';
    // Builds correctly sealed lines, so the refusal in those cases must come from the content.
    const auto sealed = [](const std::string& state) { return SealedLine("vorlisk-restore-point\t1\t" + state); };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Covers damage to the seal, the line ending and the framing first, then well-sealed lines
    // with a wrong tag, version, field count or hex spelling.
    const Case cases[] = {
        {"empty", ""},
        {"a byte changed", changed},
        {"zero-filled", std::string(good.size(), '\0')},
        {"CR LF", good.substr(0, good.size() - 1) + "\r\n"},
        {"two records", good + good},
        {"something after the line", good + "x"},
        {"a journal's line", SealedLine("vorlisk-journal\t1\tx")},
        {"another version", SealedLine("vorlisk-restore-point\t2\tkey-missing")},
        {"a word the record never writes", sealed("absent")},
        {"a field too many", sealed("key-missing\tvalue-missing")},
        {"a type without data", sealed("REG_DWORD")},
        {"odd hex", sealed("REG_DWORD:a0050")},
        {"upper-case hex", sealed("REG_DWORD:A0050000")},
        {"a named type by its number", sealed("REG_4:a0050000")},
    };
    // Any cut short of the full line is refused, the empty string included.
    for (const Case& c : cases) EXPECT_EQ(ParseFrequencyRecord(c.bytes), std::nullopt) << c.what;
    // A run killed while writing it leaves any part of it.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(ParseFrequencyRecord(good.substr(0, size)), std::nullopt) << size;
}

// ---- A record left behind ----

TEST(FrequencyRecord, ALeftRecordIsPutBackOnlyWhileTheValueStillReadsTheZeroWritten) {
    // Every ValueRead the decision can meet, named once for the table below.
    const ValueRead keyMissing{ValueRead::State::KeyMissing, {}}, valueMissing{ValueRead::State::ValueMissing, {}},
        unreadable{ValueRead::State::Unreadable, {}}, zero{ValueRead::State::Present, kZero},
        was1440{ValueRead::State::Present, k1440}, changed{ValueRead::State::Present, {kRegDword, {90, 0, 0, 0}}},
        zeroQword{ValueRead::State::Present, {kRegQword, {0, 0, 0, 0, 0, 0, 0, 0}}},
        zeroBinary{ValueRead::State::Present, {kRegBinary, {0, 0, 0, 0}}};
    struct Case {
        const char* what;
        std::optional<ValueRead> record;  // nothing: damaged
        ValueRead now;
        FrequencyRepair repair;
    };
    // A put-back happens only when the record parses and the value now reads exactly as the DWORD
    // zero. The recorded state then picks delete-value-and-key, delete-value or write-back. A
    // valid record with an unreadable value is kept. Every other combination leaves the value and
    // drops the record, a damaged one included.
    const Case cases[] = {
        {"no key before, 0 now", keyMissing, zero, FrequencyRepair::DeleteValueAndEmptyKey},
        {"no value before, 0 now", valueMissing, zero, FrequencyRepair::DeleteValue},
        {"1440 before, 0 now", was1440, zero, FrequencyRepair::WriteBack},
        {"0 before, 0 now", zero, zero, FrequencyRepair::WriteBack},
        {"changed since", was1440, changed, FrequencyRepair::LeaveAndDeleteRecord},
        {"a 0 of another type is not the 0 written", was1440, zeroQword, FrequencyRepair::LeaveAndDeleteRecord},
        {"zero bytes of another type", valueMissing, zeroBinary, FrequencyRepair::LeaveAndDeleteRecord},
        {"deleted since", was1440, valueMissing, FrequencyRepair::LeaveAndDeleteRecord},
        {"its key deleted since", valueMissing, keyMissing, FrequencyRepair::LeaveAndDeleteRecord},
        {"put back, the record not yet deleted", was1440, was1440, FrequencyRepair::LeaveAndDeleteRecord},
        {"killed before the value was written", keyMissing, keyMissing, FrequencyRepair::LeaveAndDeleteRecord},
        {"unreadable now", was1440, unreadable, FrequencyRepair::LeaveAndKeepRecord},
        {"unreadable now, no key before", keyMissing, unreadable, FrequencyRepair::LeaveAndKeepRecord},
        {"a damaged record, 0 now", std::nullopt, zero, FrequencyRepair::LeaveAndDeleteRecord},
        {"a damaged record, unreadable now", std::nullopt, unreadable, FrequencyRepair::LeaveAndDeleteRecord},
    };
    // DecideFrequencyRepair is pure: it sees only the parsed record and the current read.
    for (const Case& c : cases) EXPECT_EQ(DecideFrequencyRepair(c.record, c.now), c.repair) << c.what;
}

// Puts the recorded state into the registry and then shows what the machine and the record file
// look like afterwards.
TEST(FrequencyRecord, ALeftRecordIsSettledAtTheNextStart) {
    const StoredValue lastIndex{kRegDword, {9, 0, 0, 0}};
    // Builds the record a run would have written for the given prior state.
    const auto record = [](ValueRead::State state, StoredValue value = {}) {
        return std::optional<std::string>(FormatFrequencyRecord({state, std::move(value)}));
    };
    // The key always exists. With neighbour false and a frequency present, the frequency is its
    // only value, so deleting it empties the key.
    const auto withFrequency = [&](std::optional<StoredValue> frequency, bool neighbour = true) {
        Keys keys;
        // operator[] alone inserts the key with no values.
        keys[kSystemRestoreKey];
        if (neighbour) keys[kSystemRestoreKey][kNeighbourName] = kNeighbour;
        if (frequency) keys[kSystemRestoreKey][kCreationFrequencyValue] = *frequency;
        return keys;
    };
    struct Case {
        const char* what;
        Keys before;
        std::optional<std::string> record;
        bool refuseChanges;
        bool unreadable;
        Keys after;
        bool recordKept;
    };
    const Case cases[] = {
        {"1440 before: written back", withFrequency(kZero), record(ValueRead::State::Present, k1440), false, false,
         withFrequency(k1440), false},
        {"no value before: deleted", withFrequency(kZero), record(ValueRead::State::ValueMissing), false, false,
         withFrequency(std::nullopt), false},
        {"no key before: value and key deleted", withFrequency(kZero, false), record(ValueRead::State::KeyMissing),
         false, false, {}, false},
        {"no key before, the service stored a value since: the key stays",
         {{kSystemRestoreKey, {{kCreationFrequencyValue, kZero}, {L"LastIndex", lastIndex}}}},
         record(ValueRead::State::KeyMissing), false, false, {{kSystemRestoreKey, {{L"LastIndex", lastIndex}}}}, false},
        {"changed since: left as it is", withFrequency(StoredValue{kRegDword, {90, 0, 0, 0}}),
         record(ValueRead::State::Present, k1440), false, false, withFrequency(StoredValue{kRegDword, {90, 0, 0, 0}}),
         false},
        {"a damaged record: left as it is", withFrequency(kZero), std::string("vorlisk-restore-point\t1\tREG"), false,
         false, withFrequency(kZero), false},
        {"the put-back fails: the record stays", withFrequency(kZero), record(ValueRead::State::Present, k1440), true,
         false, withFrequency(kZero), true},
        {"the value cannot be read: the record stays", withFrequency(kZero), record(ValueRead::State::Present, k1440),
         false, true, withFrequency(kZero), true},
        {"no record: nothing to do", withFrequency(kZero), std::nullopt, false, false, withFrequency(kZero), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client and its answer play no part in settling.
        Request r(c.before, std::nullopt);
        r.record.bytes = c.record;
        r.registry.refuseChanges = c.refuseChanges;
        r.registry.unreadable = c.unreadable;
        SettleFrequencyRecord(r.registry, r.record);
        EXPECT_EQ(r.registry.keys, c.after);
        EXPECT_EQ(r.record.bytes.has_value(), c.recordKept);
        // With no record there is no write, delete or remove at all. Reads are not logged.
        if (!c.record) {
            EXPECT_EQ(r.events, Events{});
        }
    }
}

// Record bytes that cannot be trusted are treated as no record, even when they are well formed.
TEST(FrequencyRecord, ARecordThatCannotBeTrustedIsNotActedOn) {
    // Case 3 already holds zero, which would otherwise satisfy the put-back rule.
    Request r(KeysOf(kFrequencyCases[3]), std::nullopt);
    r.record.bytes = FormatFrequencyRecord({ValueRead::State::Present, k1440});
    r.record.untrusted = true;
    SettleFrequencyRecord(r.registry, r.record);
    EXPECT_EQ(r.events, Events{});
    EXPECT_EQ(r.registry.keys, KeysOf(kFrequencyCases[3]));
}

// The process ends during the request: no put-back, no destructor. What it left is put right at the
// next start.
TEST(FrequencyRecord, ARunKilledDuringItsRequestIsPutRightAtTheNextStart) {
    for (const FrequencyCase& c : kFrequencyCases) {
        SCOPED_TRACE(c.what);
        // `killed` runs the request. `next` is a second machine that receives a copy of its state
        // taken in the middle of the request.
        Request killed(KeysOf(c), 7);
        Request next(KeysOf(c), std::nullopt);
        // The copy holds the zero and the record, which is exactly what a process ended during
        // Begin leaves behind.
        killed.client.duringBegin = [&] {
            next.registry.keys = killed.registry.keys;
            next.record.bytes = killed.record.bytes;
        };
        {
            ZeroCreationFrequency frequency(killed.registry, killed.record);
            CreateRestorePoint(killed.client, frequency);
        }
        // The copied machine still holds the zero before settling.
        EXPECT_EQ(next.registry.Read(kSystemRestoreKey, kCreationFrequencyValue), (ValueRead{ValueRead::State::Present, kZero}));
        SettleFrequencyRecord(next.registry, next.record);
        EXPECT_EQ(next.registry.keys, KeysOf(c));
        EXPECT_FALSE(next.record.bytes);
    }
}

// ---- The run inside the point ----

struct RunCase {
    const char* what;
    std::optional<std::int64_t> sequence;  // nothing: no point could be created
    // Read only when no point was created and the question is asked.
    bool continueWithout;                  // the answer to the question, if it comes
    bool runThrows;
    // The full event order the run must produce.
    Events expected;
    bool ran;  // what RunInRestorePoint returns (when the run does not throw)
};

// The frequency starts at 1440 (REG_DWORD): recorded, set to 0 for the request, put back right after
// it and the record removed.
const std::string kFrequencyZero = "set SystemRestorePointCreationFrequency 4:00000000";
// kRegDword spelled by Describe as type 4, holding 1440.
const std::string kFrequencyBack = "set SystemRestorePointCreationFrequency 4:a0050000";

// In every case the frequency is recorded, zeroed, put back and its record removed before any
// question or run. The question is asked only when the request was refused, and a created point
// ends after the run, even one that throws.
const RunCase kRunCases[] = {
    {"created: no question, the point ends after the run", 7, false, false,
     {"create record", kFrequencyZero, "begin", kFrequencyBack, "remove record", "run", "end 7"}, true},
    {"created, the run throws: the point still ends", 7, false, true,
     {"create record", kFrequencyZero, "begin", kFrequencyBack, "remove record", "run", "end 7"}, true},
    {"not created, No: nothing runs", std::nullopt, false, false,
     {"create record", kFrequencyZero, "begin", kFrequencyBack, "remove record", "ask"}, false},
    {"not created, Yes: the run goes on without a point", std::nullopt, true, false,
     {"create record", kFrequencyZero, "begin", kFrequencyBack, "remove record", "ask", "run"}, true},
    {"not created, Yes, the run throws", std::nullopt, true, true,
     {"create record", kFrequencyZero, "begin", kFrequencyBack, "remove record", "ask", "run"}, true},
};

// Each case starts from 1440 and checks both the return value and the exact order of events.
TEST(RestorePointRun, QuestionOnlyOnFailureAndTheEndFollowsTheRun) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.what);
        Request r(KeysOf(kFrequencyCases[2]), c.sequence);
        Events& events = r.events;
        const auto ask = [&] {
            events.push_back("ask");
            return c.continueWithout;
        };
        const auto run = [&] {
            events.push_back("run");
            // Logged before throwing, so "run" appears in the thrown cases too.
            if (c.runThrows) throw std::runtime_error("Failed to set data for 'X'");
        };
        ZeroCreationFrequency frequency(r.registry, r.record);
        if (c.runThrows) {
            EXPECT_THROW(RunInRestorePoint(r.client, frequency, ask, run), std::runtime_error);
        } else {
            EXPECT_EQ(RunInRestorePoint(r.client, frequency, ask, run), c.ran);
        }
        EXPECT_EQ(events, c.expected);
    }
}

// The window makes its request on a worker thread; the question and the run stay on its own.
TEST(RestorePointRun, OnlyTheRequestGoesThroughTheCreator) {
    for (const std::optional<std::int64_t> answer : {std::optional<std::int64_t>(7), std::optional<std::int64_t>()}) {
        SCOPED_TRACE(answer ? "point created" : "refused");
        Request r(KeysOf(kFrequencyCases[2]), answer);
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id askedOn, ranOn;
        // Runs the work on a fresh thread and joins it. The events it logs around that show which
        // steps happened inside the worker.
        const WorkRunner creator = [&](const std::function<void()>& work) {
            r.events.push_back("worker starts");
            std::thread worker(work);
            worker.join();
            r.events.push_back("worker ended");
        };
        ZeroCreationFrequency frequency(r.registry, r.record);
        RunInRestorePoint(
            r.client, frequency,
            [&] {
                askedOn = std::this_thread::get_id();
                return true;
            },
            [&] { ranOn = std::this_thread::get_id(); }, creator);
        // The request left the calling thread, while the run stayed on it.
        EXPECT_NE(r.client.beginThread, self);
        EXPECT_EQ(ranOn, self);
        // With a created point the question is never asked, so askedOn keeps its default id.
        EXPECT_EQ(askedOn, answer ? std::thread::id() : self);
        // Every step from creating the record to removing it happens inside the worker. The
        // point's end comes only after the worker has finished.
        Events expected{"worker starts", "create record", kFrequencyZero, "begin", kFrequencyBack, "remove record",
                        "worker ended"};
        if (answer) expected.push_back("end 7");
        EXPECT_EQ(r.events, expected);
    }
}

// ---- The console's signals ----

TEST(ConsoleStop, TheSignalsByTheirNumbers) {
    // Indexed by the number given to ConsoleSignalOf. An empty entry means that number is not
    // treated as a signal.
    const std::optional<ConsoleSignal> expected[] = {
        ConsoleSignal::Interrupt, ConsoleSignal::Interrupt, ConsoleSignal::Ending, std::nullopt,
        std::nullopt,             ConsoleSignal::Ending,    ConsoleSignal::Ending, std::nullopt,
    };
    for (unsigned long type = 0; type < std::size(expected); ++type) EXPECT_EQ(ConsoleSignalOf(type), expected[type]) << type;
}

// Ctrl+C during the request: the request ends as it would, and the walk stops before its first step.
TEST(ConsoleStop, CtrlCLeavesTheFrequencyToTheRequestAndStopsTheWalk) {
    // An Interrupt asks for a stop but leaves the zero in place; the request's own put-back
    // restores it afterwards.
    ConsoleStop stop;
    Request r(KeysOf(kFrequencyCases[2]), 7);
    ZeroCreationFrequency frequency(r.registry, r.record);
    // While this lives, a signal can reach `frequency`.
    const ConsoleStop::Holding held(stop, frequency);
    r.client.duringBegin = [&] {
        // Delivered and joined on another thread, so the signal completes while Begin is still
        // running.
        std::thread([&] { EXPECT_TRUE(stop.OnSignal(ConsoleSignal::Interrupt)); }).join();
        EXPECT_EQ(r.registry.Read(kSystemRestoreKey, kCreationFrequencyValue), (ValueRead{ValueRead::State::Present, kZero}));
    };
    EXPECT_FALSE(stop.StopRequested());
    EXPECT_TRUE(CreateRestorePoint(r.client, frequency).has_value());
    EXPECT_TRUE(stop.StopRequested());
    EXPECT_EQ(r.registry.keys, KeysOf(kFrequencyCases[2]));
    EXPECT_FALSE(r.record.bytes);
}

// The console closing, a logoff or a shutdown during the request: back at once, from the signal's
// thread, and not a second time when the request returns.
TEST(ConsoleStop, AnEndingConsolePutsTheFrequencyBackAtOnceAndOnlyOnce) {
    // Runs a quiet request first to get the baseline events. An ending request that logs the same
    // events has restored the value once, from the signal, with no second write from the request.
    for (const FrequencyCase& c : kFrequencyCases) {
        SCOPED_TRACE(c.what);
        Request quiet(KeysOf(c), 7);
        {
            ZeroCreationFrequency frequency(quiet.registry, quiet.record);
            CreateRestorePoint(quiet.client, frequency);
        }

        ConsoleStop stop;
        Request r(KeysOf(c), 7);
        ZeroCreationFrequency frequency(r.registry, r.record);
        const ConsoleStop::Holding held(stop, frequency);
        r.client.duringBegin = [&] {
            // An Ending restores the value and removes the record before the signal call returns,
            // while Begin is still in progress.
            std::thread([&] { EXPECT_TRUE(stop.OnSignal(ConsoleSignal::Ending)); }).join();
            EXPECT_EQ(r.registry.keys, KeysOf(c));
            EXPECT_FALSE(r.record.bytes);
        };
        CreateRestorePoint(r.client, frequency);
        EXPECT_TRUE(stop.StopRequested());
        EXPECT_EQ(r.events, quiet.events);
    }
}

// The callback sees StopRequested already true, and only the first signal reaches it.
TEST(ConsoleStop, TheFirstSignalIsNoticedOnceTheStopIsRequested) {
    std::vector<ConsoleSignal> noticed;
    // Set right after construction; the callback reaches `stop` through it.
    ConsoleStop* self = nullptr;
    ConsoleStop stop([&](ConsoleSignal signal) {
        EXPECT_TRUE(self->StopRequested());
        noticed.push_back(signal);
    });
    self = &stop;
    stop.OnSignal(ConsoleSignal::Interrupt);
    // Signals after the first are not passed to the callback, whatever their kind.
    stop.OnSignal(ConsoleSignal::Interrupt);
    stop.OnSignal(ConsoleSignal::Ending);
    EXPECT_EQ(noticed, std::vector<ConsoleSignal>{ConsoleSignal::Interrupt});
}

// An Ending before the request means no record or zero is ever made: only the request and its end
// are logged.
TEST(ConsoleStop, AnEndingBeforeTheRequestLeavesTheFrequencyAsItIs) {
    ConsoleStop stop;
    Request r(KeysOf(kFrequencyCases[2]), 7);
    ZeroCreationFrequency frequency(r.registry, r.record);
    const ConsoleStop::Holding held(stop, frequency);
    stop.OnSignal(ConsoleSignal::Ending);
    CreateRestorePoint(r.client, frequency);
    EXPECT_EQ(r.events, (Events{"begin", "end 7"}));
}

// Once the Holding is gone, a signal cannot reach `frequency`, so the zero stays until an explicit
// PutBack.
TEST(ConsoleStop, AnEndingAfterTheHoldingTouchesNoFrequency) {
    ConsoleStop stop;
    Request r(KeysOf(kFrequencyCases[2]), 7);
    ZeroCreationFrequency frequency(r.registry, r.record);
    {
        const ConsoleStop::Holding held(stop, frequency);
        frequency.Zero();
    }
    // The stop is still requested even with nothing to restore.
    EXPECT_TRUE(stop.OnSignal(ConsoleSignal::Ending));
    EXPECT_EQ(r.registry.Read(kSystemRestoreKey, kCreationFrequencyValue), (ValueRead{ValueRead::State::Present, kZero}));
    frequency.PutBack();
    EXPECT_EQ(r.registry.keys, KeysOf(kFrequencyCases[2]));
}

// The signal's put-back and the request's own, started together: exactly one of them puts back.
TEST(ConsoleStop, TheSignalsPutBackNeverRacesTheRequestsOwn) {
    // Repeated so that many interleavings of the two put-backs get tried. The latch releases both
    // threads together.
    for (int attempt = 0; attempt < 200; ++attempt) {
        ConsoleStop stop;
        Request r(KeysOf(kFrequencyCases[2]), 7);
        ZeroCreationFrequency frequency(r.registry, r.record);
        const ConsoleStop::Holding held(stop, frequency);
        frequency.Zero();
        std::latch start(2);
        std::thread signal([&] {
            start.arrive_and_wait();
            stop.OnSignal(ConsoleSignal::Ending);
        });
        start.arrive_and_wait();
        frequency.PutBack();
        signal.join();
        // Whichever side wins, there is exactly one restoring write and one record removal. ASSERT
        // ends the loop at the first failed attempt.
        ASSERT_EQ(r.events, (Events{"create record", kFrequencyZero, kFrequencyBack, "remove record"})) << attempt;
        ASSERT_EQ(r.registry.keys, KeysOf(kFrequencyCases[2]));
    }
}

}  // namespace
}  // namespace vorlisk
