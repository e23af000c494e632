// The question that ends a run. Portable: composed from the run's outcomes, shown by the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/message_box_flags.h"
#include "engine/run/run.h"
#include "engine/settings/languages.h"

namespace vorlisk {

struct FinalQuestion {
    std::wstring text;
    unsigned flags = 0;  // MessageBoxW flags
};

inline constexpr unsigned kMbYesNoInformationTop = kMbYesNo | kMbIconInformation | kMbFrontAndTop;
inline constexpr unsigned kMbYesNoWarningTop = kMbYesNo | kMbIconWarning | kMbFrontAndTop;
inline constexpr std::size_t kMaxListedFailures = 10;

// How the walk of a run ended.
struct RunEnd {
    std::vector<const Tweak*> ticked;  // the tweaks ticked for the run, in run order
    // The walk stopped before it had been through them all: why, e.g. kJournalNotWritten.
    std::optional<std::wstring> stoppedBecause;
};

// Success only when no step failed; otherwise the tweaks that did not fully apply, in run order.
// A run that stopped says so and why, then names the ticked tweaks that did not run; its counts are
// of every ticked tweak. Lists stop at kMaxListedFailures captions, then say how many more.
// The text stays English in every interface; the captions it lists are in `language`.
FinalQuestion ComposeFinalQuestion(const std::vector<TweakOutcome>& outcomes, BuildVariant variant,
                                   std::string_view language = InterfaceLanguage(), const RunEnd& end = {});

}  // namespace vorlisk
