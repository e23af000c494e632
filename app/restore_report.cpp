#include "app/restore_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"

namespace vorlisk {

namespace {

// The boxes of the lines with one of `outcomes`, once each, in the run's order.
std::vector<std::wstring> BoxesWith(const RestoreResult& result, std::initializer_list<RestoreOutcome> outcomes) {
    std::vector<std::wstring> boxes;
    // The result runs from the journal's last line to its first.
    for (auto line = result.lines.rbegin(); line != result.lines.rend(); ++line)
        if (std::find(outcomes.begin(), outcomes.end(), line->outcome) != outcomes.end() &&
            std::find(boxes.begin(), boxes.end(), line->record.box) == boxes.end())
            boxes.push_back(line->record.box);
    return boxes;
}

std::wstring CaptionOf(const std::wstring& box, BuildVariant variant, std::string_view language) {
    for (const Tweak* tweak : TweaksInRunOrder())
        if (tweak->Control == box) return BoxCaptionIn(*tweak, variant, language);
    return box;  // a box this build does not know: its name says at least which
}

// A heading and at most ten captions, then "… and K more"; nothing for no boxes.
std::wstring Section(const wchar_t* heading, const std::vector<std::wstring>& boxes, BuildVariant variant,
                     std::string_view language) {
    if (boxes.empty()) return {};
    std::wstring text = L"\r\n\r\n" + std::wstring(heading);
    for (std::size_t i = 0; i < boxes.size() && i < kMaxListedFailures; ++i)
        text += L"\r\n" + CaptionOf(boxes[i], variant, language);
    if (boxes.size() > kMaxListedFailures)
        text += L"\r\n\u2026 and " + std::to_wstring(boxes.size() - kMaxListedFailures) + L" more";
    return text;
}

}  // namespace

std::wstring RunTimeText(const JournalTime& t) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d UTC", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

bool CanRestore(const RunListing& run) {
    return run.contents && run.contents->header && run.contents->header->kind != RunKind::Restore;
}

std::wstring RunListText(const RunListing& run) {
    const JournalHeader* header = run.contents && run.contents->header ? &*run.contents->header : nullptr;
    if (!header) return RunTimeText(run.start) + L"   ?   cannot be read";
    const wchar_t* kind = header->kind == RunKind::Apply  ? L"apply"
                          : header->kind == RunKind::Undo ? L"undo"
                                                          : L"restore";
    std::wstring boxes;
    for (const std::wstring& box : header->boxes) boxes += (boxes.empty() ? L"" : L",") + box;
    const std::size_t changes = run.contents->records.size();
    return RunTimeText(header->start) + L"   " + kind + L"   " + boxes + L"   " + std::to_wstring(changes) +
           (changes == 1 ? L" change" : L" changes") + (run.restored ? L"   restored" : L"");
}

FinalQuestion ComposeRestoreQuestion(const JournalTime& time, const RestoreResult& dryRun, BuildVariant variant,
                                     std::string_view language) {
    std::wstring text = L"Restore the state before the run of " + RunTimeText(time) + L"?";
    text += Section(L"Will be put back:", BoxesWith(dryRun, {RestoreOutcome::Restored}), variant, language);
    text += Section(L"Changed since the run, left as it is:",
                    BoxesWith(dryRun, {RestoreOutcome::Skipped, RestoreOutcome::OtherUser}), variant, language);
    text += Section(L"Cannot be put back:", BoxesWith(dryRun, {RestoreOutcome::NotRestorable}), variant, language);
    return {text, kMbYesNoQuestionTop};
}

FinalQuestion ComposeRestoreReport(const JournalTime& time, const RestoreResult& result, BuildVariant variant,
                                   std::string_view language) {
    const std::wstring run = L"the run of " + RunTimeText(time);
    if (result.ExitStatus() == 0 && !result.stopped)
        return {L"The state before " + run + L" is back." +
                    Section(L"Cannot be put back:", BoxesWith(result, {RestoreOutcome::NotRestorable}), variant, language),
                kMbOkInformationTop};
    std::wstring text = L"Not everything before " + run + L" could be put back.";
    if (result.stopped) text += L"\r\nThe restore's own journal could not be written: it stopped before its next change.";
    text += Section(L"Changed since the run, left as it is:",
                    BoxesWith(result, {RestoreOutcome::Skipped, RestoreOutcome::OtherUser}), variant, language);
    text += Section(L"Cannot be put back:", BoxesWith(result, {RestoreOutcome::NotRestorable}), variant, language);
    text += Section(L"Failed:", BoxesWith(result, {RestoreOutcome::Failed}), variant, language);
    return {text, kMbOkWarningTop};
}

}  // namespace vorlisk
