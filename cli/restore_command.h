// `vorlisk-cli restore [ID] [--dry-run] [--force]`: a run's journal put back. A restore is a run of
// its own: it holds the run lock, writes its own journal (so that it can be restored in turn),
// reads back what it changed, and prints one line per journal line. Portable: the journal folder,
// the machine and the restore's hands come in a RestoreSession (engine/journal/choose_run.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/journal/choose_run.h"

namespace vorlisk {

struct RestoreRequest {
    std::wstring id;  // empty: the newest apply or undo run that no later restore has restored
    bool dryRun = false;
    bool force = false;
    JournalPlace journal = JournalPlace::Machine;  // where the run's journals are read
};

// Exit status: 0 when everything restorable is back or was as it was, 1 otherwise (or when the
// restore's journal could not be written), 2 for an unknown id or a refused journal, 3 when another
// run holds the lock.
int RunRestore(const RestoreRequest& request, RestoreSession& session, Output& out, Output& err);

}  // namespace vorlisk
