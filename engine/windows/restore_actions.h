// The restore's hands on Windows: registry values with their exact type and bytes, keys removed
// only when empty, services through the service control manager, tasks through the Task
// Scheduler, firewall rules through INetFwPolicy2, hibernation as the catalogue switches it, the
// hosts file through its safe replace. Windows builds only; COM must be usable on the thread.
#pragma once

#include <memory>
#include <string>

#include "engine/restore.h"

namespace vorlisk {

// `journalFolder`: the trusted folder that holds the journal restored and receives the restore's own
// side file.
std::unique_ptr<RestoreActions> MakeWindowsRestoreActions(std::wstring journalFolder);

// A file of the journal folder, read only when it may be trusted (journal_folder.h); nothing otherwise.
std::optional<std::string> ReadTrustedJournalFile(const std::wstring& path);

}  // namespace vorlisk
