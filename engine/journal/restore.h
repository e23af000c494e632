// Putting the machine back as a run's journal says it was. Each line is taken in reverse order of
// the run: a target still as it was is left alone, one that holds what the run left gets its prior
// state back, and one that someone changed since is skipped unless forced. A journal is checked
// whole before any change: it must name only targets that the catalogue's steps change.
// Portable: every decision stands on RestoreReads (the machine's reads and the journal folder's
// files); values are deleted and the hosts block set through the seam's MachineActions, every other
// change goes through RestoreActions; engine/windows/journal/restore_actions.h has the real ones.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal/journal.h"
#include "engine/model/system.h"
#include "engine/model/tweak.h"

namespace vorlisk {

enum class RestoreOutcome {
    Restored,       // it held what the run left: the prior state is back
    Unchanged,      // it was as before the run already
    Skipped,        // someone changed it since the run (or it cannot be read): left alone
    Forced,         // changed since the run, and put back anyway (--force)
    NotRestorable,  // a change that cannot be put back, or a prior state that was never read
    OtherUser,      // another user's HKCU: left alone
    Failed,         // the change, or its read-back, failed
};
const wchar_t* OutcomeName(RestoreOutcome outcome);  // restored, unchanged, skipped, forced, ...

// How a removal of a key that a run created ended.
enum class KeyRemoval { Removed, Missing, NotEmpty, Failed };

// The restore's own hands, beyond the seam's actions (MachineActions: DeleteValue, AddHostsBlock,
// RemoveHostsBlock), which it takes as a run does.
class RestoreActions {
public:
    virtual ~RestoreActions() = default;

    // Every action answers whether it took effect.
    // The value with exactly this type and these bytes; missing keys along the path are created.
    virtual bool WriteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name,
                            const RegistryData& data) = 0;
    // Deletes the key only when it holds no value and no subkey.
    virtual KeyRemoval DeleteKeyIfEmpty(RegistryRoot root, const std::wstring& path) = 0;
    // boot, system, auto, demand or disabled; the delayed-start flag only when given (the system
    // keeps it whatever the start type, and heeds it only for auto).
    virtual bool SetServiceStart(const std::wstring& service, const std::wstring& startType,
                                 std::optional<bool> delayed) = 0;
    // A service that is running already counts as started.
    virtual bool StartServiceAgain(const std::wstring& service) = 0;
    virtual bool SetTaskEnabled(const std::wstring& taskPath, bool enabled) = 0;
    // Removes every rule of that name that is not one of `keep` (each kept rule matches one rule).
    virtual bool RemoveRulesNotIn(const std::wstring& name, const std::vector<FirewallRuleRecord>& keep) = 0;
    virtual bool SetHibernation(bool on) = 0;
    // The hosts file's bytes replaced whole, safely.
    virtual bool WriteHostsFile(std::string_view bytes) = 0;
    // The restore's own copy of the hosts file before its change, beside its own journal.
    virtual bool WriteSideFile(const std::wstring& name, std::string_view bytes) = 0;
};

// Why the journal must not be restored (the first reason found), or nothing when it may be:
// a header not understood, a bad line before the last one, or a line that names a target no step
// of its box changes, with states that do not fit its kind, or extras that point elsewhere.
std::optional<std::wstring> RefusalOf(const JournalContents& journal, const std::vector<const Tweak*>& catalogue);

struct RestoreOptions {
    bool force = false;
    std::wstring userSid;     // the restoring user: HKCU lines of another are left alone
    JournalTime start;        // the restore's own id, which names its hosts side file
};

struct RestoreLine {
    JournalRecord record;
    RestoreOutcome outcome = RestoreOutcome::Unchanged;
    std::wstring detail;  // why, for the outcomes that need one
};

struct RestoreResult {
    std::vector<RestoreLine> lines;  // from the journal's last line to its first
    // The restore's own journal could not be written: the walk ended at the last line reported.
    bool stopped = false;
    // The journal's last line was cut (a run killed while writing it): ignored, and reported.
    bool cutLastLine = false;
    // 0 when everything restorable is back or was as it was, 1 otherwise.
    int ExitStatus() const;
};

// CheckBoxN, kind, root, target, value name (as `status --steps` spells them) and the outcome,
// TAB-separated.
std::wstring RestoreLineText(const RestoreLine& line);

// What a restore reads: the machine, and a file of the journal folder by name (the hosts copy that
// a run kept), nothing when it cannot be read or is not to be trusted.
struct RestoreReads {
    MachineReads& machine;
    std::function<std::optional<std::string>(const std::wstring& name)> journalFile;
};

// What a restore changes the machine with, and its own journal (may be null: nothing is journalled).
struct RestoreHands {
    MachineActions& machine;
    RestoreActions& actions;
    JournalWriter* ownJournal = nullptr;
};

// Restores a journal that RefusalOf accepted. Before each change its own line (the state found and
// the state put back) goes to the own journal and is flushed; a journal that cannot be written stops
// the walk before that change. Each change is read back at once; one that does not hold is a failure.
RestoreResult RestoreRun(const JournalContents& journal, const RestoreReads& reads, const RestoreHands& hands,
                         const RestoreOptions& options);
// The dry run: each line decided as RestoreRun would, and reported; it has nothing to change with.
RestoreResult RestoreDryRun(const JournalContents& journal, const RestoreReads& reads, const RestoreOptions& options);

// A journal as the folder holds it.
struct JournalSummary {
    std::wstring id;
    JournalHeader header;
};
// The run that `restore` without an id takes: the newest apply or undo run that no later restore
// has restored. Nothing when there is none.
std::optional<std::wstring> NewestUnrestoredRun(const std::vector<JournalSummary>& runs);

}  // namespace vorlisk
