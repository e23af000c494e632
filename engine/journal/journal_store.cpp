/*
 * Turns a run id or start time into its journal or hosts-copy file name by appending the
 * extension, and turns a journal file name back into its id stem.
 */
#include "engine/journal/journal_store.h"

namespace vorlisk {

std::wstring JournalFileName(const JournalTime& start) { return JournalId(start) + kJournalExtension; }

std::wstring HostsSideFileName(const JournalTime& start) { return JournalId(start) + kHostsCopyExtension; }

std::wstring JournalFileName(std::wstring_view id) { return std::wstring(id) + kJournalExtension; }

std::optional<std::wstring> JournalNameStem(std::wstring_view name) {
    // A bare ".journal" gives an empty stem; the stem is not checked to be a valid id.
    if (!name.ends_with(kJournalExtension)) return std::nullopt;
    return std::wstring(name.substr(0, name.size() - std::wstring_view(kJournalExtension).size()));
}

}  // namespace vorlisk
