// The restore's own hands on Windows: registry values with their exact type and bytes, keys
// removed only when empty, services through the service control manager, tasks through the Task
// Scheduler, firewall rules through INetFwPolicy2, hibernation as the catalogue switches it, the
// hosts file through its safe replace. A value deleted and the hosts block are the real seam's
// (windows_system.h). Windows builds only; COM must be usable on the thread.
#pragma once

#include <memory>
#include <string>

#include "engine/journal/journal_trust.h"
#include "engine/journal/restore.h"

namespace vorlisk {

// `journalFolder`: the trusted folder that receives the restore's own side file, created as its
// journals are.
std::unique_ptr<RestoreActions> MakeWindowsRestoreActions(const JournalFolderResult& journalFolder);

}  // namespace vorlisk
