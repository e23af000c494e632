/*
 * Composes the texts of a restore from the window: one row per journalled run, the confirmation
 * built from a dry run's result, and the report after the real restore. Box names from the
 * journals become captions through a lookup over the catalogue's tweaks, falling back to the name
 * itself. Long lists are cut in three ways: confirmation and report sections after
 * kMaxListedFailures lines with "… and K more", a row's column after kRowCaptions captions joined
 * by the language's patterns, and a row's tooltip within kRowTipCapacity. Headings and sentences
 * of the confirmation and report stay English; the row's words and every caption follow
 * `language`.
 */
#include "app/restore_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/settings/languages.h"

namespace vorlisk {

namespace {

// The boxes of the lines with one of `outcomes`, once each, in the run's order.
std::vector<std::wstring> BoxesWith(const RestoreResult& result, std::initializer_list<RestoreOutcome> outcomes) {
    // Walking in reverse gives the run's order; a box met again, for instance one with several
    // matching records, keeps only its first position.
    std::vector<std::wstring> boxes;
    // The result runs from the journal's last line to its first.
    for (auto line = result.lines.rbegin(); line != result.lines.rend(); ++line)
        if (std::find(outcomes.begin(), outcomes.end(), line->outcome) != outcomes.end() &&
            std::find(boxes.begin(), boxes.end(), line->record.box) == boxes.end())
            boxes.push_back(line->record.box);
    return boxes;
}

std::wstring CaptionOf(const std::wstring& box, BuildVariant variant, std::string_view language) {
    // A linear search over every tweak for the one whose Control equals the box; the first match
    // wins.
    for (const Tweak* tweak : TweaksInRunOrder())
        if (tweak->Control == box) return BoxCaptionIn(*tweak, variant, language);
    return box;  // a box this build does not know: its name says at least which
}

// A heading and at most ten captions, then "… and K more"; nothing for no boxes.
std::wstring Section(const wchar_t* heading, const std::vector<std::wstring>& boxes, BuildVariant variant,
                     std::string_view language) {
    // Empty, so a section with no boxes adds nothing to the message, not even its blank line.
    if (boxes.empty()) return {};
    // Two line breaks leave a blank line between the heading and the text before it.
    std::wstring text = L"\r\n\r\n" + std::wstring(heading);
    for (std::size_t i = 0; i < boxes.size() && i < kMaxListedFailures; ++i)
        text += L"\r\n" + CaptionOf(boxes[i], variant, language);
    // With 13 boxes: ten captions, then "… and 3 more".
    if (boxes.size() > kMaxListedFailures)
        text += L"\r\n\u2026 and " + std::to_wstring(boxes.size() - kMaxListedFailures) + L" more";
    return text;
}

// `pattern` with its {name} fields filled in.
std::wstring Filled(std::wstring pattern, std::initializer_list<std::pair<std::wstring_view, std::wstring>> fields) {
    // Only the first occurrence of each name is replaced, in the order the fields are given; a
    // name absent from the pattern leaves it unchanged.
    for (const auto& [name, value] : fields)
        if (const auto at = pattern.find(name); at != std::wstring::npos) pattern.replace(at, name.size(), value);
    return pattern;
}

std::wstring AndMore(const TextTable& texts, std::wstring list, std::size_t more) {
    return Filled(texts.Get("RestoreDialog.AndMore"), {{L"{list}", std::move(list)}, {L"{count}", std::to_wstring(more)}});
}

// The first `shown` captions joined as the language joins them, then "and N more" for the rest.
std::wstring CaptionList(const std::vector<std::wstring>& captions, std::size_t shown, const TextTable& texts) {
    std::wstring list;
    // Each further caption wraps the list so far in the NextCaption pattern, so the language
    // decides the separators. With A, B, C and `shown` 2: A, then the pattern filled with {list}=A
    // and {caption}=B, then AndMore of that with count 1. No captions give an empty string.
    for (std::size_t i = 0; i < captions.size() && i < shown; ++i)
        list = i == 0 ? captions[i]
                      : Filled(texts.Get("RestoreDialog.NextCaption"), {{L"{list}", list}, {L"{caption}", captions[i]}});
    return captions.size() > shown ? AndMore(texts, list, captions.size() - shown) : list;
}

// Every caption on a line of its own; where they do not all fit in the tooltip, as many as fit and a
// last line "… and N more".
std::wstring CaptionLines(const std::vector<std::wstring>& captions, const TextTable& texts) {
    std::wstring all;
    for (const std::wstring& caption : captions) all += (all.empty() ? L"" : L"\r\n") + caption;
    // Strictly less, as the capacity counts the terminating null: 1023 characters still fit.
    if (all.size() < kRowTipCapacity) return all;
    std::wstring lines;
    std::size_t shown = 0;
    // A caption is taken only while the lines so far, this caption, the 2-character line break and
    // the tail for those still left leave room for the null.
    for (; shown < captions.size(); ++shown) {
        const std::wstring longer = lines + (shown ? L"\r\n" : L"") + captions[shown];
        // If this caption is taken, captions.size()-shown-1 remain, so the tail is measured with
        // that count.
        if (longer.size() + 2 + AndMore(texts, L"\u2026", captions.size() - shown - 1).size() >= kRowTipCapacity) break;
        lines = longer;
    }
    // The tail counts every caption not taken; when not even the first fits, the result is the
    // tail alone, naming all of them by count.
    return lines + (shown ? L"\r\n" : L"") + AndMore(texts, L"\u2026", captions.size() - shown);
}

// A run's start in UTC: its header's, or for a journal that cannot be read, its id's.
JournalTime RunStart(const RunListing& run) {
    return run.contents && run.contents->header ? run.contents->header->start : run.start;
}

}  // namespace

std::wstring RunTimeText(const JournalTime& t) {
    wchar_t text[32];
    // Fixed, zero-padded fields: the 19 characters of the format and the null fit in 32.
    std::swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

bool CanRestore(const RunListing& run) {
    // A run without contents or header cannot be read and is never offered; restore runs are
    // excluded, so a restore is never itself restored.
    return run.contents && run.contents->header && run.contents->header->kind != RunKind::Restore;
}

RunRow MakeRunRow(const RunListing& run, const LocalTimeOf& localTime, BuildVariant variant, std::string_view language) {
    const TextTable& texts = BuiltInTexts(language);
    RunRow row;
    // The UTC start, the header's preferred over the id's, is turned into local time by the
    // caller's function.
    row.time = RunTimeText(localTime(RunStart(run)));
    row.restored = texts.Get(run.restored ? "RestoreDialog.Yes" : "RestoreDialog.No");
    const JournalHeader* header = run.contents && run.contents->header ? &*run.contents->header : nullptr;
    // An unreadable journal still gets a row: time and restored come from the listing, kind and
    // changes show "?", tweaks an unreadable text, and the tip stays empty.
    if (!header) {
        row.kind = row.changes = L"?";
        row.tweaks = texts.Get("RestoreDialog.Unreadable");
        return row;
    }
    // Any kind other than Apply or Undo is shown as a restore.
    row.kind = texts.Get(header->kind == RunKind::Apply  ? "RestoreDialog.Kind.Apply"
                         : header->kind == RunKind::Undo ? "RestoreDialog.Kind.Undo"
                                                         : "RestoreDialog.Kind.Restore");
    std::vector<std::wstring> captions;
    for (const std::wstring& box : header->boxes) captions.push_back(CaptionOf(box, variant, language));
    row.tweaks = CaptionList(captions, kRowCaptions, texts);
    row.tip = CaptionLines(captions, texts);
    // The count of journal records, which need not equal the number of ticked boxes.
    row.changes = std::to_wstring(run.contents->records.size());
    return row;
}

FinalQuestion ComposeRestoreQuestion(const JournalTime& time, const RestoreResult& dryRun, BuildVariant variant,
                                     std::string_view language) {
    std::wstring text = L"Restore the state before the run of " + RunTimeText(time) + L"?";
    // The dry run decides the sections: Restored is put back, Skipped and OtherUser together are
    // changed since, NotRestorable cannot be; Failed lines are not listed in the question.
    text += Section(L"Will be put back:", BoxesWith(dryRun, {RestoreOutcome::Restored}), variant, language);
    text += Section(L"Changed since the run, left as it is:",
                    BoxesWith(dryRun, {RestoreOutcome::Skipped, RestoreOutcome::OtherUser}), variant, language);
    text += Section(L"Cannot be put back:", BoxesWith(dryRun, {RestoreOutcome::NotRestorable}), variant, language);
    return {text, kMbYesNoQuestionTop};
}

FinalQuestion ComposeRestoreReport(const JournalTime& time, const RestoreResult& result, BuildVariant variant,
                                   std::string_view language) {
    const std::wstring run = L"the run of " + RunTimeText(time);
    // Only exit status 0 with no stop gives the information box, which still names the boxes that
    // cannot be put back.
    if (result.ExitStatus() == 0 && !result.stopped)
        return {L"The state before " + run + L" is back." +
                    Section(L"Cannot be put back:", BoxesWith(result, {RestoreOutcome::NotRestorable}), variant, language),
                kMbOkInformationTop};
    // Otherwise a warning, with the stop's reason when the restore's journal failed, then skipped,
    // not restorable and failed boxes.
    std::wstring text = L"Not everything before " + run + L" could be put back.";
    if (result.stopped) text += L"\r\nThe restore's own journal could not be written: it stopped before its next change.";
    text += Section(L"Changed since the run, left as it is:",
                    BoxesWith(result, {RestoreOutcome::Skipped, RestoreOutcome::OtherUser}), variant, language);
    text += Section(L"Cannot be put back:", BoxesWith(result, {RestoreOutcome::NotRestorable}), variant, language);
    text += Section(L"Failed:", BoxesWith(result, {RestoreOutcome::Failed}), variant, language);
    return {text, kMbOkWarningTop};
}

}  // namespace vorlisk
