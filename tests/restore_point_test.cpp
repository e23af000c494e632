// The restore point around a run, through a fake restore client and a fake registry: when the
// question comes, what runs, when the point is ended, and that the creation frequency is put back
// exactly as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/restore_point.h"
#include "engine/text.h"
#include "tests/restore_point_cases.h"

namespace vorlisk {
namespace {

using Events = std::vector<std::string>;

std::string Describe(const StoredValue& value) {
    std::string text = std::to_string(value.type) + ":";
    for (std::uint8_t byte : value.bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

// Keys by path, each with its values by name; subkeys are not modelled.
using Keys = std::map<std::wstring, std::map<std::wstring, StoredValue>>;

class FakeRegistry : public MachineRegistry {
public:
    FakeRegistry(Events& events, Keys keys) : keys(std::move(keys)), events_(events) {}

    ValueRead Read(const std::wstring& path, const std::wstring& name) override {
        if (unreadable) return {ValueRead::State::Unreadable, {}};
        const auto key = keys.find(path);
        if (key == keys.end()) return {ValueRead::State::KeyMissing, {}};
        const auto value = key->second.find(name);
        if (value == key->second.end()) return {ValueRead::State::ValueMissing, {}};
        return {ValueRead::State::Present, value->second};
    }
    bool Write(const std::wstring& path, const std::wstring& name, const StoredValue& value) override {
        events_.push_back("set " + ToUtf8(name) + " " + Describe(value));
        keys[path][name] = value;
        return true;
    }
    bool DeleteValue(const std::wstring& path, const std::wstring& name) override {
        events_.push_back("delete " + ToUtf8(name));
        const auto key = keys.find(path);
        return key != keys.end() && key->second.erase(name) == 1;
    }
    bool DeleteKeyIfEmpty(const std::wstring& path) override {
        const auto key = keys.find(path);
        if (key == keys.end() || !key->second.empty()) return false;
        events_.push_back("delete key");
        keys.erase(key);
        return true;
    }

    Keys keys;
    bool unreadable = false;

private:
    Events& events_;
};

// Answers Begin with `sequence` (nothing: refused) and notes what the frequency was at that moment.
class FakeClient : public RestorePointClient {
public:
    FakeClient(Events& events, FakeRegistry& registry, std::optional<std::int64_t> sequence)
        : events_(events), registry_(registry), sequence_(sequence) {}

    std::optional<std::int64_t> Begin() override {
        events_.push_back("begin");
        frequencyAtBegin = registry_.Read(kSystemRestoreKey, kCreationFrequencyValue);
        if (duringBegin) duringBegin();
        return sequence_;
    }
    void End(std::int64_t sequence) noexcept override { events_.push_back("end " + std::to_string(sequence)); }

    ValueRead frequencyAtBegin;
    std::function<void()> duringBegin;

private:
    Events& events_;
    FakeRegistry& registry_;
    std::optional<std::int64_t> sequence_;
};

Keys KeysOf(const FrequencyCase& c) {
    Keys keys;
    if (c.keyExists) {
        keys[kSystemRestoreKey][kNeighbourName] = kNeighbour;
        if (c.value) keys[kSystemRestoreKey][kCreationFrequencyValue] = *c.value;
    }
    return keys;
}

const StoredValue kZero{kRegDword, {0, 0, 0, 0}};

TEST(RestorePointFrequency, IsZeroForTheRequestAndThenExactlyAsBefore) {
    for (const FrequencyCase& c : kFrequencyCases) {
        for (const std::optional<std::int64_t> answer : {std::optional<std::int64_t>(7), std::optional<std::int64_t>()}) {
            SCOPED_TRACE(std::string(c.what) + (answer ? ", point created" : ", refused"));
            Events events;
            FakeRegistry registry(events, KeysOf(c));
            FakeClient client(events, registry, answer);
            {
                const std::optional<RestorePoint> point = CreateRestorePoint(client, registry);
                EXPECT_EQ(point.has_value(), answer.has_value());
                EXPECT_EQ(client.frequencyAtBegin.state, ValueRead::State::Present);
                EXPECT_EQ(client.frequencyAtBegin.value, kZero);
                // Put back right after the request, while the point is still open.
                EXPECT_EQ(registry.keys, KeysOf(c));
            }
            EXPECT_EQ(registry.keys, KeysOf(c));
        }
    }
}

TEST(RestorePointFrequency, AValueThatCannotBeReadIsNeverWritten) {
    Events events;
    FakeRegistry registry(events, KeysOf(kFrequencyCases[2]));
    registry.unreadable = true;
    FakeClient client(events, registry, 7);
    EXPECT_TRUE(CreateRestorePoint(client, registry).has_value());
    EXPECT_EQ(events, (Events{"begin", "end 7"}));
}

TEST(RestorePointFrequency, AKeyMadeForTheRequestStaysWhenTheServiceStoredAValueInIt) {
    Events events;
    FakeRegistry registry(events, {});
    FakeClient client(events, registry, std::nullopt);
    const StoredValue stored{kRegDword, {9, 0, 0, 0}};
    client.duringBegin = [&] { registry.keys[kSystemRestoreKey][L"LastIndex"] = stored; };
    CreateRestorePoint(client, registry);
    EXPECT_EQ(registry.keys, (Keys{{kSystemRestoreKey, {{L"LastIndex", stored}}}}));
}

TEST(RestorePointFrequency, IsPutBackWhenTheRequestThrows) {
    for (const FrequencyCase& c : kFrequencyCases) {
        SCOPED_TRACE(c.what);
        Events events;
        FakeRegistry registry(events, KeysOf(c));
        FakeClient client(events, registry, 7);
        client.duringBegin = [] { throw std::runtime_error("lost"); };
        EXPECT_THROW(CreateRestorePoint(client, registry), std::runtime_error);
        EXPECT_EQ(registry.keys, KeysOf(c));
    }
}

// ---- The run inside the point ----

struct RunCase {
    const char* what;
    std::optional<std::int64_t> sequence;  // nothing: no point could be created
    bool continueWithout;                  // the answer to the question, if it comes
    bool runThrows;
    Events expected;
    bool ran;  // what RunInRestorePoint returns (when the run does not throw)
};

// The frequency starts at 1440 (REG_DWORD): set to 0 for the request, put back right after it.
const std::string kFrequencyZero = "set SystemRestorePointCreationFrequency 4:00000000";
const std::string kFrequencyBack = "set SystemRestorePointCreationFrequency 4:a0050000";

const RunCase kRunCases[] = {
    {"created: no question, the point ends after the run", 7, false, false,
     {kFrequencyZero, "begin", kFrequencyBack, "run", "end 7"}, true},
    {"created, the run throws: the point still ends", 7, false, true,
     {kFrequencyZero, "begin", kFrequencyBack, "run", "end 7"}, true},
    {"not created, No: nothing runs", std::nullopt, false, false,
     {kFrequencyZero, "begin", kFrequencyBack, "ask"}, false},
    {"not created, Yes: the run goes on without a point", std::nullopt, true, false,
     {kFrequencyZero, "begin", kFrequencyBack, "ask", "run"}, true},
    {"not created, Yes, the run throws", std::nullopt, true, true,
     {kFrequencyZero, "begin", kFrequencyBack, "ask", "run"}, true},
};

TEST(RestorePointRun, QuestionOnlyOnFailureAndTheEndFollowsTheRun) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.what);
        Events events;
        FakeRegistry registry(events, KeysOf(kFrequencyCases[2]));
        FakeClient client(events, registry, c.sequence);
        const auto ask = [&] {
            events.push_back("ask");
            return c.continueWithout;
        };
        const auto run = [&] {
            events.push_back("run");
            if (c.runThrows) throw std::runtime_error("Failed to set data for 'X'");
        };
        if (c.runThrows) {
            EXPECT_THROW(RunInRestorePoint(client, registry, ask, run), std::runtime_error);
        } else {
            EXPECT_EQ(RunInRestorePoint(client, registry, ask, run), c.ran);
        }
        EXPECT_EQ(events, c.expected);
    }
}

}  // namespace
}  // namespace vorlisk
