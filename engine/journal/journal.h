// The journal of a run, written ahead of every change: what each target held before the run and
// what the run wants there, one line per target, so that a later restore can put the machine back.
// Portable: the bytes go to a JournalSink; engine/windows/journal/journal_folder.h has the real file.
//
// Format (UTF-8, LF line ends). Every line ends with a TAB and the CRC-32 of the bytes before that
// TAB as 8 lowercase hex digits, so that a torn or zero-filled tail is recognised.
//   header: vorlisk-journal  VERSION  TIME  KIND  BUILD  SID  BOXES  RESTORES  CRC
//           TIME as 2026-12-15T08:30:15.123Z; KIND apply, undo or restore; BUILD x64 or x86;
//           BOXES the ticked boxes joined with ","; RESTORES the id of the run a restore restores.
//   record: BOX  ENTRY  ROOT  PATH  NAME  PRIOR  INTENDED  [KEY=VALUE ...]  CRC
// States: "?" (unreadable), "n/a", a word (absent, present, enabled, on, auto, ...; never beginning
// with "REG_"), or registry data as REG_<TYPE>:<hex bytes> (an unnamed type by its number in
// decimal, REG_17:... up to REG_4294967295:..., target.h's RegistryTypeName). Text fields escape
// backslash, TAB, CR, LF and other control characters (\\ \t \r \n \xHH) and a lone UTF-16
// surrogate (\uD800); everything else is plain UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/target.h"
#include "engine/model/tweak.h"

namespace vorlisk {

inline constexpr int kJournalFormatVersion = 1;

// A moment in UTC, to the millisecond.
struct JournalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const JournalTime&, const JournalTime&) = default;
};

// A run's id: its start time as 20261215-083015-123 (its files: journal_store.h).
std::wstring JournalId(const JournalTime& start);
// The id of a journal file's name (with or without ".journal"), or nothing when it is not one.
std::optional<JournalTime> ParseJournalId(std::wstring_view name);
// 2026-12-15T08:30:15.123Z.
std::wstring IsoTime(const JournalTime& time);
// The id of a run that took the lock at `now`, with `names` the files of its journal folder: the later
// of now and the newest journal's id plus one millisecond. Ids never collide and sort in the order
// runs took the lock, even after the clock was set back; the header keeps the real start time.
JournalTime NextJournalId(const JournalTime& now, const std::vector<std::wstring>& names);

enum class RunKind { Apply, Undo, Restore };

struct JournalHeader {
    int version = kJournalFormatVersion;
    JournalTime start;
    RunKind kind = RunKind::Apply;
    BuildVariant build = BuildVariant::X64;
    std::wstring userSid;             // S-1-5-21-...
    std::vector<std::wstring> boxes;  // "CheckBox1" ... in the order ticked
    std::wstring restores;            // a restore: the id of the run it restores; otherwise empty

    friend bool operator==(const JournalHeader&, const JournalHeader&) = default;
};

// What a line records.
enum class JournalEntry {
    Value,        // a registry value: prior data or absent, intended data or absent
    Service,      // prior start type (boot ... disabled) with its delayed flag and running state
    Task,         // enabled, disabled, or n/a
    Rule,         // every rule of that name before the run; intended present or absent
    Hosts,        // the hosts file: its prior bytes in a side file; intended block present or absent
    HostsLeft,    // written after the hosts change: the SHA-256 of the bytes the run left
    Hibernation,  // on, off
    // Changes that cannot be put back, recorded with their target.
    PackageRemoved,  // path: the removal's pattern
    FolderDeleted,   // path: the folder
    FileDeleted,     // path: the file (or mask)
    KeyDeleted,      // root and path: the whole key
    OneDriveUninstalled,
};
const wchar_t* EntryName(JournalEntry entry);  // value, service, ..., onedrive-uninstalled
bool IsRestorable(JournalEntry entry);

// One line after the header. `target` uses root (Value, KeyDeleted), path and name as engine/model/target.h
// spells them; prior and intended are TargetStates; what a TargetState cannot carry is beside them.
struct JournalRecord {
    std::wstring box;  // "CheckBox12"
    JournalEntry entry = JournalEntry::Value;
    Target target;
    TargetState prior;
    TargetState intended;
    // Value whose prior state is absent: the deepest level of its key path that existed ("" when
    // not even the first key below the root did), so a restore removes only the keys the run made.
    std::optional<std::wstring> deepestExistingKey;
    // Service.
    std::optional<bool> delayedStart;
    std::optional<bool> running;
    // Rule: every rule of that name before the run (none when there was none); target.h has its shape.
    std::vector<FirewallRuleRecord> rules;
    // Hosts: the side file holding the prior bytes (empty when there was no hosts file).
    std::wstring sideFile;
    // Hosts: SHA-256 of the side file's bytes; HostsLeft: of the bytes the run left. Lowercase hex.
    std::string sha256;

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// The journal's lines as bytes, each with its LF.
std::string FormatHeader(const JournalHeader& header);
std::string FormatRecord(const JournalRecord& record);

struct JournalProblem {
    enum class Kind { BadHeader, BadCrc, Damaged };
    std::size_t line = 0;  // 1 = the header
    Kind kind = Kind::Damaged;
    friend bool operator==(const JournalProblem&, const JournalProblem&) = default;
};

struct JournalContents {
    std::optional<JournalHeader> header;  // nothing when the first line is not a valid header
    std::vector<JournalRecord> records;   // the valid records, in order
    std::vector<JournalProblem> problems; // bad lines before the last one
    // The last line is unfinished, zero-filled, damaged or fails its CRC: a run killed while
    // writing it. It is left out of `records` and reported here, not in `problems`.
    bool cutLastLine = false;
};

JournalContents ReadJournal(std::string_view bytes);

// Where the journal's bytes go. Write appends; Flush puts everything written so far on disk.
class JournalSink {
public:
    virtual ~JournalSink() = default;
    virtual bool Write(std::string_view bytes) = 0;
    virtual bool Flush() = 0;
};

// Collects lines and writes them at Flush. The sink is opened at the first Flush that has a record
// to write, so that a run that changes nothing leaves no journal; the header goes first.
class JournalWriter {
public:
    using Opener = std::function<std::unique_ptr<JournalSink>()>;  // nullptr: could not be opened
    JournalWriter(JournalHeader header, Opener open);

    void Add(const JournalRecord& record);
    // Writes the lines added since the last Flush and flushes the sink. False when the journal could
    // not be opened, written or flushed, now or before: the change it should cover must not be made.
    bool Flush();
    bool Opened() const { return sink_ != nullptr; }

private:
    JournalHeader header_;
    Opener open_;
    std::unique_ptr<JournalSink> sink_;
    std::string pending_;
    bool failed_ = false;
};

}  // namespace vorlisk
