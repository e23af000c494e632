#include "app/run_report.h"

#include "catalogue/language_captions.h"

namespace vorlisk {

FinalQuestion ComposeFinalQuestion(const std::vector<TweakOutcome>& outcomes, BuildVariant variant,
                                   std::string_view language) {
    std::vector<const Tweak*> failed;
    for (const TweakOutcome& outcome : outcomes)
        if (!outcome.failedSteps.empty() && outcome.tweak) failed.push_back(outcome.tweak);
    if (failed.empty())
        return {L"Changes have been applied successfully.\r\nDo you want to reboot the PC now?",
                kMbYesNoInformationTop};

    std::wstring text = L"Some changes could not be applied (" + std::to_wstring(failed.size()) + L" of " +
                        std::to_wstring(outcomes.size()) + L" ticked tweaks):";
    for (std::size_t i = 0; i < failed.size() && i < kMaxListedFailures; ++i)
        text += L"\r\n" + BoxCaptionIn(*failed[i], variant, language);
    if (failed.size() > kMaxListedFailures)
        text += L"\r\n\u2026 and " + std::to_wstring(failed.size() - kMaxListedFailures) + L" more";
    text += L"\r\n\r\nDo you want to reboot the PC now?";
    return {text, kMbYesNoWarningTop};
}

}  // namespace vorlisk
