// The record of a restore-point request (engine/run/restore_point.h) in the machine's trusted journal
// folder, and its settling after a run that ended during the request. Windows builds only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/journal/journal_trust.h"
#include "engine/run/restore_point.h"

namespace vorlisk {

// The record in the machine's trusted journal folder (FOLDER\restore-point.pending): created with
// WriteNewFile and the folder's descriptor, read with ReadTrustedJournalFile by the folder's rules.
class JournalFolderFrequencyRecord : public FrequencyRecordFile {
public:
    explicit JournalFolderFrequencyRecord(const JournalFolderResult& journalFolder);
    std::optional<std::string> Read() override;
    bool Create(std::string_view bytes) override;
    bool Remove() override;

private:
    std::wstring path_;
    TrustRules rules_;
};

// A record that a run ended during its request left in the machine's journal folder, settled
// (engine/run/restore_point.h). The caller holds that folder's run lock.
void SettleFrequencyRecord(const JournalFolderResult& journalFolder);
// The same at a program's start, from an elevated process that found the machine's journal folder:
// its run lock for the moment it takes. Nothing when another run holds the lock (its own request may
// be under way) or the folder could not be trusted.
void SettleFrequencyRecordAtStart(const JournalFolderResult& journalFolder);

}  // namespace vorlisk
