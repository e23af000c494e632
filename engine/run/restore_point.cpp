/*
 * Keeps a restore point from being skipped by holding the SystemRestore creation frequency at 0
 * only while the point is requested. The value is put back afterwards or, after a killed run, at
 * the next start. ZeroCreationFrequency reads the value, writes a sealed one-line record of it
 * through FrequencyRecordFile, then writes 0; PutBack restores the value and removes the record.
 * SettleFrequencyRecord parses a leftover record and lets DecideFrequencyRepair choose, from what
 * the value reads now, whether to restore it. CreateRestorePoint and RunInRestorePoint wrap the
 * client's Begin between Zero and PutBack and hand the sequence to a RestorePoint, whose
 * destructor ends the point.
 */
#include "engine/run/restore_point.h"

#include "engine/base/checksum.h"
#include "engine/base/registry_types.h"

namespace vorlisk {

namespace {

// REG_DWORD 0 as four zero bytes; DecideFrequencyRepair compares against it to tell whether the
// value still holds the 0 a run wrote.
const StoredValue kZero{kRegDword, {0, 0, 0, 0}};

constexpr std::string_view kRecordMagic = "vorlisk-restore-point";
constexpr std::string_view kRecordVersion = "1";
constexpr std::string_view kKeyMissing = "key-missing";
constexpr std::string_view kValueMissing = "value-missing";

// Puts back `prior`: the same type and bytes, or no value, or no key when the key was made for it.
// False when the value could not be written or deleted.
bool PutBackValue(MachineRegistry& registry, const ValueRead& prior) {
    switch (prior.state) {
    case ValueRead::State::Present: return registry.Write(kSystemRestoreKey, kCreationFrequencyValue, prior.value);
    case ValueRead::State::ValueMissing: return registry.DeleteValue(kSystemRestoreKey, kCreationFrequencyValue);
    // There was no key before: the value goes, then the key, but only if it is empty; the result
    // reports the value's deletion alone.
    case ValueRead::State::KeyMissing: {
        const bool deleted = registry.DeleteValue(kSystemRestoreKey, kCreationFrequencyValue);
        // Kept when the service has meanwhile stored something of its own there.
        registry.DeleteKeyIfEmpty(kSystemRestoreKey);
        return deleted;
    }
    // Nothing was recorded for an unreadable value, so there is nothing to put back and it counts
    // as done.
    case ValueRead::State::Unreadable: break;
    }
    return true;
}

std::optional<std::int64_t> BeginAtFrequencyZero(RestorePointClient& client, ZeroCreationFrequency& frequency) {
    // Zero comes before Begin, so the request sees a frequency of 0. PutBack follows on both
    // paths, also when Begin throws, and runs before the error goes on.
    frequency.Zero();
    std::optional<std::int64_t> sequence;
    try {
        sequence = client.Begin();
    } catch (...) {
        frequency.PutBack();
        throw;
    }
    frequency.PutBack();
    return sequence;
}

}  // namespace

// ---- The record ----

std::string FormatFrequencyRecord(const ValueRead& prior) {
    std::string state;
    if (prior.state == ValueRead::State::KeyMissing) {
        state = kKeyMissing;
    } else if (prior.state == ValueRead::State::ValueMissing) {
        state = kValueMissing;
    } else {
        // A present value is spelled as the journal spells registry data, from its type and bytes.
        state = RegistryDataText({prior.value.type, std::string(prior.value.bytes.begin(), prior.value.bytes.end())});
    }
    // Example: a missing value gives the sealed line vorlisk-restore-point TAB 1 TAB
    // value-missing.
    return SealedLine(std::string(kRecordMagic) + "\t" + std::string(kRecordVersion) + "\t" + state);
}

std::optional<ValueRead> ParseFrequencyRecord(std::string_view bytes) {
    // The bytes must hold exactly one line: they end in one newline and contain no other, so a
    // write cut short fails here or at the seal.
    if (!bytes.ends_with('\n')) return std::nullopt;
    bytes.remove_suffix(1);
    if (bytes.find('\n') != std::string_view::npos) return std::nullopt;
    const std::optional<std::string_view> content = UnsealedLine(bytes);
    if (!content) return std::nullopt;
    const std::string prefix = std::string(kRecordMagic) + "\t" + std::string(kRecordVersion) + "\t";
    // Another magic or version gives nothing.
    if (!content->starts_with(prefix)) return std::nullopt;
    const std::string_view state = content->substr(prefix.size());
    if (state == kKeyMissing) return ValueRead{ValueRead::State::KeyMissing, {}};
    if (state == kValueMissing) return ValueRead{ValueRead::State::ValueMissing, {}};
    // Any other state must parse as registry data, or the record tells nothing.
    const std::optional<RegistryData> data = ParseRegistryDataText(state);
    if (!data) return std::nullopt;
    return ValueRead{ValueRead::State::Present, {data->type, {data->bytes.begin(), data->bytes.end()}}};
}

// ---- The frequency held at 0 ----

void ZeroCreationFrequency::Zero() {
    const std::lock_guard lock(mutex_);
    // Only the first call acts; once PutBack has run, the phase is Done and the value is left
    // alone.
    if (phase_ != Phase::Before) return;
    before_ = registry_.Read(kSystemRestoreKey, kCreationFrequencyValue);
    // What cannot be read cannot be put back, and what is not recorded could not be put back after
    // a kill: then it is left alone.
    if (before_.state == ValueRead::State::Unreadable || !record_.Create(FormatFrequencyRecord(before_))) {
        phase_ = Phase::Done;
        return;
    }
    // The record exists before the 0 is written, so a run killed right after the write still
    // leaves what to put back.
    phase_ = Phase::Zeroed;
    // Whether the write took is kept: when it failed, the value is unchanged and the record may go
    // even if putting back fails.
    wroteZero_ = registry_.Write(kSystemRestoreKey, kCreationFrequencyValue, kZero);
}

void ZeroCreationFrequency::PutBack() noexcept {
    try {
        const std::lock_guard lock(mutex_);
        const bool zeroed = phase_ == Phase::Zeroed;
        // Done is set before the work, so the second caller, the destructor or the console
        // handler, finds nothing to do once the mutex frees.
        phase_ = Phase::Done;
        if (!zeroed) return;
        // A write that failed changed no value; a key it made on the way goes all the same.
        const bool back = PutBackValue(registry_, before_);
        // The record stays only when the 0 was written and putting back failed;
        // SettleFrequencyRecord tries again at the next start.
        if (back || !wroteZero_) record_.Remove();
    } catch (...) {
        // It runs in a destructor and in a console handler; the record covers what is left undone.
    }
}

// ---- A record left behind ----

FrequencyRepair DecideFrequencyRepair(const std::optional<ValueRead>& record, const ValueRead& now) {
    // A damaged record cannot say what to restore, so it is dropped and the value left.
    if (!record) return FrequencyRepair::LeaveAndDeleteRecord;
    if (now.state == ValueRead::State::Unreadable) return FrequencyRepair::LeaveAndKeepRecord;
    // Example: the run wrote 0, but the value now reads REG_DWORD 60 or is gone; it was changed
    // since, so it stays as it is and the record goes.
    if (now.state != ValueRead::State::Present || now.value != kZero) return FrequencyRepair::LeaveAndDeleteRecord;
    // The value still holds the written 0, so the prior state picks the repair; for example,
    // ValueMissing gives DeleteValue.
    switch (record->state) {
    case ValueRead::State::Present: return FrequencyRepair::WriteBack;
    case ValueRead::State::ValueMissing: return FrequencyRepair::DeleteValue;
    case ValueRead::State::KeyMissing: return FrequencyRepair::DeleteValueAndEmptyKey;
    case ValueRead::State::Unreadable: break;
    }
    return FrequencyRepair::LeaveAndDeleteRecord;
}

void SettleFrequencyRecord(MachineRegistry& registry, FrequencyRecordFile& record) {
    const std::optional<std::string> bytes = record.Read();
    // No record file, or one that is not trusted: there is nothing to settle.
    if (!bytes) return;
    const std::optional<ValueRead> prior = ParseFrequencyRecord(*bytes);
    const ValueRead now = registry.Read(kSystemRestoreKey, kCreationFrequencyValue);
    switch (DecideFrequencyRepair(prior, now)) {
    case FrequencyRepair::WriteBack:
    case FrequencyRepair::DeleteValue:
    case FrequencyRepair::DeleteValueAndEmptyKey:
        // The three repairs are reached only with a parsed record, so *prior holds. PutBackValue
        // handles all three by the prior state, and a failure keeps the record for the next start.
        if (PutBackValue(registry, *prior)) record.Remove();
        return;
    case FrequencyRepair::LeaveAndDeleteRecord: record.Remove(); return;
    case FrequencyRepair::LeaveAndKeepRecord: return;
    }
}

// ---- The point ----

RestorePoint::~RestorePoint() {
    // A moved-from point has a null client and ends nothing; End does not throw, so it may run
    // while an error unwinds.
    if (client_) client_->End(sequence_);
}

std::optional<RestorePoint> CreateRestorePoint(RestorePointClient& client, ZeroCreationFrequency& frequency) {
    const std::optional<std::int64_t> sequence = BeginAtFrequencyZero(client, frequency);
    // No sequence means the client was missing or refused, so there is no point to end.
    if (!sequence) return std::nullopt;
    return std::optional<RestorePoint>(std::in_place, client, *sequence);
}

bool RunInRestorePoint(RestorePointClient& client, ZeroCreationFrequency& frequency,
                       const std::function<bool()>& continueWithout, const std::function<void()>& run,
                       const WorkRunner& creator) {
    std::optional<std::int64_t> sequence;
    // Only the request goes through `creator`. The RestorePoint is built on this thread and ends
    // when `point` leaves scope, after `run` returns or throws.
    const auto create = [&] { sequence = BeginAtFrequencyZero(client, frequency); };
    RunThrough(creator, create);
    std::optional<RestorePoint> point;
    if (sequence) point.emplace(client, *sequence);
    // Without a point, `continueWithout` is asked; false returns before anything changes.
    if (!point && !continueWithout()) return false;
    run();
    return true;
}

}  // namespace vorlisk
