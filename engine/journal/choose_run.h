// Which run a restore puts back, and putting it back as a run of its own: the journals of a folder
// listed, the run chosen and its journal checked whole, the restore journalled under the lock.
// Portable: the folder, the machine and the restore's hands come in a RestoreSession.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/journal/journal.h"
#include "engine/journal/journal_store.h"
#include "engine/journal/restore.h"
#include "engine/model/system.h"

namespace vorlisk {

// Whether `id` can name a run at all: a journal id exactly as the files are named, never a path.
bool IsRunId(const std::wstring& id);

struct RestoreSession {
    JournalStore& journals;      // lists and reads the journals, holds the run lock
    MachineReads& reads;         // reads the machine: every decision stands on these
    MachineActions& machine;     // the seam's actions it takes: a value deleted, the hosts block set
    RestoreActions& actions;     // its own changes
    std::wstring userSid;        // the restoring user
    std::function<JournalTime()> now;  // the clock: a restore starts once it holds the lock
    BuildVariant build = BuildVariant::X64;
    // This restore's journal file, of its id, created at its first line.
    std::function<std::unique_ptr<JournalSink>(const JournalTime& id)> openOwnJournal;
};

// One journal of the folder, as `vorlisk-cli runs` lists it and the window's restore dialog shows it.
struct RunListing {
    std::wstring id;
    JournalTime start;
    std::optional<JournalContents> contents;  // nothing: not readable or not to be trusted
    bool restored = false;                    // a later restore names it
};
// The journals of the folder, newest first.
std::vector<RunListing> ListRuns(JournalStore& journals);

// Why a run cannot be put back; None: it can.
enum class RestoreRefusal { None, NoRun, UnknownId, Unreadable, Refused };

// The run a restore puts back, its journal checked whole against `catalogue`; where it is refused,
// `message` says why for people.
struct RestoreChoice {
    RestoreRefusal refusal = RestoreRefusal::None;
    std::wstring message;
    std::wstring id;
    JournalContents journal;
};
// `id` empty: the newest apply or undo run that no later restore has restored. Call with the lock held.
RestoreChoice ChooseRestore(const std::wstring& id, JournalStore& journals, const std::vector<const Tweak*>& catalogue);
// Puts a chosen run back as a run of its own, journalled (nothing is written in a dry run). Call with
// the lock held: the restore's id follows every run's in the folder.
RestoreResult RestoreChosen(const RestoreChoice& choice, RestoreSession& session, bool force, bool dryRun);

}  // namespace vorlisk
