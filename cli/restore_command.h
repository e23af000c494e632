// `vorlisk-cli restore [ID] [--dry-run] [--force]`: a run's journal put back. A restore is a run of
// its own: it holds the run lock, writes its own journal (so that it can be restored in turn),
// reads back what it changed, and prints one line per journal line. Portable: the journal folder,
// the machine and the restore's hands come in a RestoreSession; cli_windows.cpp makes the real one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/journal/journal.h"
#include "engine/journal/restore.h"

namespace vorlisk {

struct RestoreRequest {
    std::wstring id;  // empty: the newest apply or undo run that no later restore has restored
    bool dryRun = false;
    bool force = false;
    JournalPlace journal = JournalPlace::Machine;  // where the run's journals are read
};

// Whether `id` can name a run at all: a journal id exactly as the files are named, never a path.
bool IsRunId(const std::wstring& id);

struct RestoreSession {
    JournalStore& journals;      // lists and reads the journals, holds the run lock
    System& system;              // reads the machine
    RestoreActions& actions;     // changes it
    std::wstring userSid;        // the restoring user
    std::function<JournalTime()> now;  // the clock: a restore starts once it holds the lock
    Build build = Build::X64;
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

// The run a restore puts back, its journal checked whole. `status` 0, or 2 with `message` saying why
// not (no such run, unreadable, refused).
struct RestoreChoice {
    int status = 0;
    std::wstring message;
    std::wstring id;
    JournalContents journal;
};
// `id` empty: the newest apply or undo run that no later restore has restored. Call with the lock held.
RestoreChoice ChooseRestore(const std::wstring& id, JournalStore& journals);
// Puts a chosen run back as a run of its own, journalled (nothing is written in a dry run). Call with
// the lock held: the restore's id follows every run's in the folder.
RestoreResult RestoreChosen(const RestoreChoice& choice, RestoreSession& session, bool force, bool dryRun);

// Exit status: 0 when everything restorable is back or was as it was, 1 otherwise (or when the
// restore's journal could not be written), 2 for an unknown id or a refused journal, 3 when another
// run holds the lock.
int RunRestore(const RestoreRequest& request, RestoreSession& session, Output& out, Output& err);

}  // namespace vorlisk
