/*
 * Keeps the restore-point request record as a file in the machine's trusted journal folder and
 * settles it after an interrupted run. Reads go through the folder's trust rules, creation never
 * replaces an existing file, and removal deletes it. Settling pairs this file with the native
 * machine registry. The start-up variant first takes the folder's run lock and does nothing unless
 * it gets it.
 */
#include "engine/windows/journal/restore_point_record.h"

#include <windows.h>

#include "engine/journal/journal_store.h"
#include "engine/windows/journal/journal_folder.h"
#include "engine/windows/system/restore_point.h"

namespace vorlisk {

JournalFolderFrequencyRecord::JournalFolderFrequencyRecord(const JournalFolderResult& journalFolder)
    : path_(journalFolder.folder + L"\\" + kFrequencyRecordName), rules_(journalFolder.rules) {}

std::optional<std::string> JournalFolderFrequencyRecord::Read() { return ReadTrustedJournalFile(path_, rules_); }

bool JournalFolderFrequencyRecord::Create(std::string_view bytes) {
    // Written with the machine folder's descriptor, so the record is protected like the journals
    // beside it.
    return WriteNewFile(path_, bytes, JournalFileSddl(JournalPlace::Machine));
}

// False when the file is already gone or cannot be deleted.
bool JournalFolderFrequencyRecord::Remove() { return DeleteFileW(path_.c_str()) != FALSE; }

void SettleFrequencyRecord(const JournalFolderResult& journalFolder) {
    NativeMachineRegistry registry;
    JournalFolderFrequencyRecord record(journalFolder);
    SettleFrequencyRecord(registry, record);
}

void SettleFrequencyRecordAtStart(const JournalFolderResult& journalFolder) {
    // Only a trusted machine folder is settled. The lock lives in `attempt` and is released when
    // this function returns, just after the settle.
    if (!journalFolder.ok() || journalFolder.place != JournalPlace::Machine) return;
    const RunLock::Attempt attempt = RunLock::Take(journalFolder.folder);
    if (attempt.status != RunLock::Status::Taken) return;
    SettleFrequencyRecord(journalFolder);
}

}  // namespace vorlisk
