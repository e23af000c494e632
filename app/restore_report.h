// The texts of a restore from the window: one line per run in its dialog, the confirmation before the
// restore and the report after it. Portable: composed from the journals and the restore's result.
#pragma once

#include <string>
#include <string_view>

#include "app/message_box_flags.h"
#include "app/run_report.h"
#include "cli/restore_command.h"

namespace vorlisk {

inline constexpr unsigned kMbYesNoQuestionTop = kMbYesNo | kMbIconQuestion | kMbFrontAndTop;
inline constexpr unsigned kMbOkWarningTop = kMbOk | kMbIconWarning | kMbFrontAndTop;
inline constexpr unsigned kMbOkInformationTop = kMbOk | kMbIconInformation | kMbFrontAndTop;
inline constexpr unsigned kMbOkErrorTop = kMbOk | kMbIconError | kMbFrontAndTop;

// 2026-12-15 08:30:15 UTC: the journals keep UTC, and so the list and the questions say it.
std::wstring RunTimeText(const JournalTime& time);

// The dialog's line of a run: time, kind, ticked boxes, changes, and whether a restore restored it.
std::wstring RunListText(const RunListing& run);

// Whether the dialog may offer the run: an apply or undo run whose journal could be read.
bool CanRestore(const RunListing& run);

// "Restore the state before the run of TIME?", with the tweaks whose changes a dry run found would be
// put back, and those that cannot be (at most ten captions each, then "… and K more").
FinalQuestion ComposeRestoreQuestion(const JournalTime& time, const RestoreResult& dryRun, BuildVariant variant,
                                     std::string_view language = InterfaceLanguage());

// What the restore did: everything back, or the tweaks with changes skipped, not restorable or failed.
FinalQuestion ComposeRestoreReport(const JournalTime& time, const RestoreResult& result, BuildVariant variant,
                                   std::string_view language = InterfaceLanguage());

}  // namespace vorlisk
