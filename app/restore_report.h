// The texts of a restore from the window: one row per run in its dialog, the confirmation before the
// restore and the report after it. Portable: composed from the journals and the restore's result.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/message_box_flags.h"
#include "app/run_report.h"
#include "engine/journal/choose_run.h"

namespace vorlisk {

inline constexpr unsigned kMbYesNoQuestionTop = kMbYesNo | kMbIconQuestion | kMbFrontAndTop;
inline constexpr unsigned kMbOkWarningTop = kMbOk | kMbIconWarning | kMbFrontAndTop;
inline constexpr unsigned kMbOkInformationTop = kMbOk | kMbIconInformation | kMbFrontAndTop;
inline constexpr unsigned kMbOkErrorTop = kMbOk | kMbIconError | kMbFrontAndTop;

// The journals keep UTC; people read their own clock. The local time of a moment in UTC (on Windows,
// in the user's time zone with the rules of that date).
using LocalTimeOf = std::function<JournalTime(const JournalTime& utc)>;

// 2026-12-15 09:30:15: a run's start as the dialog and its messages name it, in local time.
std::wstring RunTimeText(const JournalTime& localTime);

// How many captions a row names before "and N more": two long captions fill the column already.
inline constexpr std::size_t kRowCaptions = 2;
// What a list view's tooltip holds, its terminating null included (commctrl's INFOTIPSIZE).
inline constexpr std::size_t kRowTipCapacity = 1024;

// One run as the dialog's list shows it, in the interface's language.
struct RunRow {
    std::wstring time;      // the start, local
    std::wstring kind;      // apply, undo or restore; "?" for a journal that cannot be read
    std::wstring tweaks;    // the ticked boxes' captions: the first kRowCaptions, then "and N more"
    std::wstring changes;   // the number of journalled changes
    std::wstring restored;  // whether a later restore put it back
    std::wstring tip;       // every caption, one per line, within kRowTipCapacity
};

RunRow MakeRunRow(const RunListing& run, const LocalTimeOf& localTime, BuildVariant variant,
                  std::string_view language = InterfaceLanguage());

// Whether the dialog may offer the run: an apply or undo run whose journal could be read.
bool CanRestore(const RunListing& run);

// `time` is the run's start in local time, as its row shows it.
// "Restore the state before the run of TIME?", with the tweaks whose changes a dry run found would be
// put back, and those that cannot be (at most ten captions each, then "… and K more").
FinalQuestion ComposeRestoreQuestion(const JournalTime& time, const RestoreResult& dryRun, BuildVariant variant,
                                     std::string_view language = InterfaceLanguage());

// What the restore did: everything back, or the tweaks with changes skipped, not restorable or failed.
FinalQuestion ComposeRestoreReport(const JournalTime& time, const RestoreResult& result, BuildVariant variant,
                                   std::string_view language = InterfaceLanguage());

}  // namespace vorlisk
