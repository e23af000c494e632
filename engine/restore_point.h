// A system restore point around a run: opened before the first change, closed when the run ends.
// Portable: the restore client and the registry are seams; engine/windows/restore_point.h has the
// real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
// skip it; the frequency value is put back exactly as it was right after. Nothing when no point
// could be created.
std::optional<RestorePoint> CreateRestorePoint(RestorePointClient& client, MachineRegistry& registry);

// Carries out `run` inside a new restore point, ended when `run` returns or throws. When no point
// can be created, `continueWithout` decides: false ends here, before `run`, and returns false.
bool RunInRestorePoint(RestorePointClient& client, MachineRegistry& registry,
                       const std::function<bool()>& continueWithout, const std::function<void()>& run);

}  // namespace vorlisk
