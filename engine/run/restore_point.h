// A system restore point around a run: opened before the first change, closed when the run ends.
// Portable: the restore client, the registry and the record's file are seams;
// engine/windows/system/restore_point.h has the real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/work_runner.h"

namespace vorlisk {

inline constexpr const wchar_t* kRestorePointFailedQuestion =
    L"The restore point could not be created. Continue without it?";

// The system restore client (SRSetRestorePoint on Windows).
class RestorePointClient {
public:
    virtual ~RestorePointClient() = default;
    // BEGIN_SYSTEM_CHANGE: the new point's sequence number, or nothing when the client is missing
    // or the system refused (system protection off, service stopped).
    virtual std::optional<std::int64_t> Begin() = 0;
    // END_SYSTEM_CHANGE for the point `sequence`: the point is kept, with the changes made meanwhile.
    // Never throws: it runs while an error unwinds the run.
    virtual void End(std::int64_t sequence) noexcept = 0;
};

// A registry value as stored: its type (REG_DWORD is 4) and its bytes.
struct StoredValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const StoredValue&) const = default;
};

struct ValueRead {
    enum class State { KeyMissing, ValueMissing, Present, Unreadable };
    State state = State::Unreadable;
    StoredValue value;  // when Present
    bool operator==(const ValueRead&) const = default;
};

// The machine's registry below HKLM, in the system's own view (not a 32-bit program's); paths begin
// with a backslash.
class MachineRegistry {
public:
    virtual ~MachineRegistry() = default;
    virtual ValueRead Read(const std::wstring& path, const std::wstring& name) = 0;
    // Creates the key (and any missing key along the path) when needed.
    virtual bool Write(const std::wstring& path, const std::wstring& name, const StoredValue& value) = 0;
    virtual bool DeleteValue(const std::wstring& path, const std::wstring& name) = 0;
    // Only a key without values and subkeys is deleted.
    virtual bool DeleteKeyIfEmpty(const std::wstring& path) = 0;
};

// Windows 8 and later skip a new point when another is younger than this many minutes (1440 when
// the value is absent), and still report success with the older point's number.
inline constexpr const wchar_t* kSystemRestoreKey = L"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore";
inline constexpr const wchar_t* kCreationFrequencyValue = L"SystemRestorePointCreationFrequency";

// ---- The record of the frequency's prior state ----
//
// Written to the journal folder (as kFrequencyRecordName, engine/journal/journal_store.h) before the
// frequency is set to 0 and deleted once it is back, so that a run ended meanwhile (the window ended
// during the request, the console closed) is put right at the next start. One sealed line
// (engine/base/checksum.h):
//   vorlisk-restore-point  1  PRIOR  CRC
// PRIOR: key-missing, value-missing, or the value as the journal spells registry data
// (REG_DWORD:a0050000).

// `prior`: KeyMissing, ValueMissing or Present.
std::string FormatFrequencyRecord(const ValueRead& prior);
// Nothing unless `bytes` are one whole record whose seal holds (a run killed while writing it, or a
// damaged file, gives nothing).
std::optional<ValueRead> ParseFrequencyRecord(std::string_view bytes);

// The record's file in the journal folder.
class FrequencyRecordFile {
public:
    virtual ~FrequencyRecordFile() = default;
    // Nothing when there is none, or when it may not be trusted.
    virtual std::optional<std::string> Read() = 0;
    // A new file only, flushed: false when one exists already or it could not be written whole.
    virtual bool Create(std::string_view bytes) = 0;
    virtual bool Remove() = 0;
};

// Holds the creation frequency at 0 for one request. Thread-safe: vorlisk-cli's console handler may
// put it back from its own thread while the request is under way.
class ZeroCreationFrequency {
public:
    ZeroCreationFrequency(MachineRegistry& registry, FrequencyRecordFile& record)
        : registry_(registry), record_(record) {}
    ~ZeroCreationFrequency() { PutBack(); }
    ZeroCreationFrequency(const ZeroCreationFrequency&) = delete;
    ZeroCreationFrequency& operator=(const ZeroCreationFrequency&) = delete;

    // Records what is there, then sets 0. Left alone when it cannot be read or recorded, and once
    // PutBack has come.
    void Zero();
    // Puts back what Zero found, then deletes the record; once, whichever thread comes first (the
    // other waits until it is done).
    void PutBack() noexcept;

private:
    enum class Phase { Before, Zeroed, Done };
    std::mutex mutex_;
    MachineRegistry& registry_;
    FrequencyRecordFile& record_;
    Phase phase_ = Phase::Before;
    ValueRead before_;
    bool wroteZero_ = false;
};

// What a record left behind calls for, by what the value reads now: it is put back only while it
// still reads the 0 that run wrote; changed since, it is left as it is. `record`: nothing when the
// record is damaged.
enum class FrequencyRepair {
    WriteBack,               // the prior type and bytes
    DeleteValue,             // there was no value
    DeleteValueAndEmptyKey,  // there was no key
    LeaveAndDeleteRecord,    // changed since, or the record tells nothing
    LeaveAndKeepRecord,      // the value cannot be read now: asked again at the next start
};
FrequencyRepair DecideFrequencyRepair(const std::optional<ValueRead>& record, const ValueRead& now);

// Puts right what a run ended during its request left, from its record; the record is deleted once
// settled, and kept when the value cannot be put back. Only for an elevated process holding the
// machine's run lock: no other run's request is then under way.
void SettleFrequencyRecord(MachineRegistry& registry, FrequencyRecordFile& record);

// An open restore point; it is ended (END_SYSTEM_CHANGE) when this goes out of scope, also while an
// error unwinds the run: changes were made by then, so the point must stay, never be cancelled.
class RestorePoint {
public:
    RestorePoint(RestorePointClient& client, std::int64_t sequence) : client_(&client), sequence_(sequence) {}
    ~RestorePoint();
    RestorePoint(RestorePoint&& other) noexcept : client_(other.client_), sequence_(other.sequence_) {
        other.client_ = nullptr;
    }
    RestorePoint(const RestorePoint&) = delete;
    RestorePoint& operator=(const RestorePoint&) = delete;
    RestorePoint& operator=(RestorePoint&&) = delete;

private:
    RestorePointClient* client_;
    std::int64_t sequence_;
};

// Opens a restore point with the creation frequency at 0 for the request, so that Windows does not
// skip it; the frequency is put back exactly as it was right after. Nothing when no point could be
// created.
std::optional<RestorePoint> CreateRestorePoint(RestorePointClient& client, ZeroCreationFrequency& frequency);

// Carries out `run` inside a new restore point, ended when `run` returns or throws. When no point
// can be created, `continueWithout` decides: false ends here, before `run`, and returns false.
// With `creator`, the point is created through it; the question and `run` stay on this thread.
bool RunInRestorePoint(RestorePointClient& client, ZeroCreationFrequency& frequency,
                       const std::function<bool()>& continueWithout, const std::function<void()>& run,
                       const WorkRunner& creator = {});

}  // namespace vorlisk
