/*
 * Builds the message that ends an apply run and asks whether to reboot. Failed tweaks are those
 * with at least one failed step, in outcome order; a run that stopped early also lists the ticked
 * tweaks that have no outcome. Every message ends with the same reboot question in a Yes/No box,
 * with the warning icon unless nothing failed and the run did not stop.
 */
#include "app/run_report.h"

#include <algorithm>

#include "catalogue/language_captions.h"

namespace vorlisk {

namespace {

const std::wstring kRebootQuestion = L"Do you want to reboot the PC now?";

// "HEADING (N of TOTAL ticked tweaks):" and their captions, the list cut after kMaxListedFailures.
std::wstring Listed(const wchar_t* heading, const std::vector<const Tweak*>& tweaks, std::size_t total,
                    BuildVariant variant, std::string_view language) {
    // With 3 failed of 12 ticked: "HEADING (3 of 12 ticked tweaks):", then up to ten captions.
    std::wstring text = heading + (L" (" + std::to_wstring(tweaks.size()) + L" of " + std::to_wstring(total) +
                                   L" ticked tweaks):");
    for (std::size_t i = 0; i < tweaks.size() && i < kMaxListedFailures; ++i)
        text += L"\r\n" + BoxCaptionIn(*tweaks[i], variant, language);
    if (tweaks.size() > kMaxListedFailures)
        text += L"\r\n\u2026 and " + std::to_wstring(tweaks.size() - kMaxListedFailures) + L" more";
    return text;
}

}  // namespace

FinalQuestion ComposeFinalQuestion(const std::vector<TweakOutcome>& outcomes, BuildVariant variant,
                                   std::string_view language, const RunEnd& end) {
    std::vector<const Tweak*> failed;
    // An outcome without a tweak pointer is never listed, even with failed steps, though it still
    // counts in the totals.
    for (const TweakOutcome& outcome : outcomes)
        if (!outcome.failedSteps.empty() && outcome.tweak) failed.push_back(outcome.tweak);
    if (!end.stoppedBecause) {
        if (failed.empty())
            return {L"Changes have been applied successfully.\r\n" + kRebootQuestion, kMbYesNoInformationTop};
        return {Listed(L"Some changes could not be applied", failed, outcomes.size(), variant, language) + L"\r\n\r\n" +
                    kRebootQuestion,
                kMbYesNoWarningTop};
    }

    // The walk ended early: the ticked tweaks it never reached did not run at all.
    std::vector<const Tweak*> notRun;
    // Matched by pointer: a ticked tweak counts as not run only when no outcome holds that same
    // pointer.
    for (const Tweak* tweak : end.ticked)
        if (std::none_of(outcomes.begin(), outcomes.end(), [tweak](const TweakOutcome& o) { return o.tweak == tweak; }))
            notRun.push_back(tweak);
    // The total counts outcomes and unreached tweaks alike, e.g. 7 outcomes and 3 not run give 10;
    // an unstopped run uses outcomes.size() alone.
    const std::size_t ticked = outcomes.size() + notRun.size();
    std::wstring text = L"The run stopped: " + *end.stoppedBecause + L".";
    if (!failed.empty())
        text += L"\r\n\r\n" + Listed(L"Some changes could not be applied", failed, ticked, variant, language);
    if (!notRun.empty()) text += L"\r\n\r\n" + Listed(L"Did not run", notRun, ticked, variant, language);
    return {text + L"\r\n\r\n" + kRebootQuestion, kMbYesNoWarningTop};
}

}  // namespace vorlisk
