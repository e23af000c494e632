// The texts of a restore from the window: the dialog's rows, the confirmation and the report.
#include "app/restore_report.h"

#include <gtest/gtest.h>

#include "app/message_box_flags.h"
#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/base/text.h"

namespace vorlisk {
namespace {

// The UTC start held by every listing's header. ComposeRestoreQuestion and ComposeRestoreReport
// are given no clock, so their texts show this time to the second exactly as given, while a dialog
// row shows it only after FakeLocalTime has turned it into kLocal.
const JournalTime kTime{2026, 12, 15, 8, 30, 15, 123};

// Finds the box by walking the run order and comparing each tweak's Control with the built name.
// If the catalogue has no such box, the test fails here and an empty caption is returned, so the
// expected text that uses it cannot match either.
std::wstring Caption(int box) {
    for (const Tweak* tweak : TweaksInRunOrder())
        if (tweak->Control == L"CheckBox" + std::to_wstring(box)) return BoxCaptionIn(*tweak, kThisBuild, "en");
    ADD_FAILURE() << "no CheckBox" << box;
    return {};
}

// Lines as a restore reports them: from the journal's last line to its first.
RestoreResult Result(const std::vector<std::pair<int, RestoreOutcome>>& inRunOrder) {
    RestoreResult result;
    // The pairs are walked from last to first because a restore reports the journal's last line
    // first. For example, boxes {3, 1, 3, 2, 5, 4} become lines for 4, 5, 2, 3, 1, 3, and the
    // question must turn that back into run order.
    for (auto it = inRunOrder.rbegin(); it != inRunOrder.rend(); ++it) {
        RestoreLine line;
        line.record.box = L"CheckBox" + std::to_wstring(it->first);
        line.outcome = it->second;
        result.lines.push_back(line);
    }
    return result;
}

// The journals' UTC times and what the fake clock makes of them: the header keeps the run's real
// start, the id (what an unreadable journal still tells) a later one.
const JournalTime kIdTime{2026, 12, 15, 8, 30, 16, 0};
// The local times the clock answers with. A row shows them to the second with the milliseconds
// dropped, so kLocal appears as 14:00:15.
const JournalTime kLocal{2026, 12, 15, 14, 0, 15, 123};
const JournalTime kIdLocal{2026, 12, 15, 14, 0, 16, 0};

// Passed to MakeRunRow as its conversion from UTC to local time, and it knows only the two journal
// times. Asking for any other time fails the test, and the UTC time is then returned unchanged so
// the row can still be built.
JournalTime FakeLocalTime(const JournalTime& utc) {
    if (utc == kTime) return kLocal;
    if (utc == kIdTime) return kIdLocal;
    ADD_FAILURE() << "asked for a time that no journal holds";
    return utc;
}

// Dereferences FindTweak's result, so the box must be in the catalogue; the "unknown box" case
// therefore builds its expected text by hand instead.
std::wstring CaptionIn(int box, const char* language) {
    return BoxCaptionIn(*FindTweak(L"CheckBox" + std::to_wstring(box)), kThisBuild, language);
}

std::vector<std::wstring> Boxes(std::initializer_list<int> numbers) {
    std::vector<std::wstring> boxes;
    for (int n : numbers) boxes.push_back(L"CheckBox" + std::to_wstring(n));
    return boxes;
}

// A readable journal whose header names the run's kind, start and boxes, with `records` empty
// records. Only their count reaches the row, as its changes column. The id and kIdTime are all an
// unreadable journal's row has to go on, and `restored` feeds the row's restored column.
RunListing Listing(RunKind kind, std::vector<std::wstring> boxes, std::size_t records, bool restored) {
    JournalContents contents;
    contents.header = JournalHeader{};
    contents.header->start = kTime;
    contents.header->kind = kind;
    contents.header->boxes = std::move(boxes);
    contents.records.resize(records);
    return {L"20261215-083016-000", kIdTime, contents, restored};
}

// Each case checks every field of a row and whether CanRestore allows it. English joins two
// captions with ", " and Chinese with "、"; past two captions, both add how many more, such as "and
// 3 more" for five boxes. The tip lists every caption on its own CRLF line. A Restore run and an
// unreadable journal cannot be restored. The unreadable row falls back to the id's time
// (14:00:16), shows "?" for kind and changes, and has an empty tip.
TEST(RestoreDialogRows, LocalTimeKindCaptionsChangesAndWhetherRestoredInTheInterfacesLanguage) {
    auto en = [](int box) { return CaptionIn(box, "en"); };
    auto zh = [](int box) { return CaptionIn(box, "zh"); };
    const struct {
        const char* name;
        const char* language;
        RunListing run;
        RunRow row;
        bool restorable;
    } cases[] = {
        {"apply", "en", Listing(RunKind::Apply, Boxes({1, 2}), 3, false),
         {L"2026-12-15 14:00:15", L"Apply", en(1) + L", " + en(2), L"3", L"No", en(1) + L"\r\n" + en(2)}, true},
        {"restored undo", "zh", Listing(RunKind::Undo, Boxes({7}), 1, true),
         {L"2026-12-15 14:00:15", L"撤消", zh(7), L"1", L"是", zh(7)}, true},
        {"a restore", "en", Listing(RunKind::Restore, Boxes({7}), 1, false),
         {L"2026-12-15 14:00:15", L"Restore", en(7), L"1", L"No", en(7)}, false},
        {"two boxes, both named", "zh", Listing(RunKind::Apply, Boxes({1, 2}), 0, false),
         {L"2026-12-15 14:00:15", L"应用", zh(1) + L"、" + zh(2), L"0", L"否", zh(1) + L"\r\n" + zh(2)}, true},
        {"three boxes", "en", Listing(RunKind::Apply, Boxes({1, 2, 3}), 4, false),
         {L"2026-12-15 14:00:15", L"Apply", en(1) + L", " + en(2) + L" and 1 more", L"4", L"No",
          en(1) + L"\r\n" + en(2) + L"\r\n" + en(3)}, true},
        {"five boxes in English", "en", Listing(RunKind::Apply, Boxes({12, 3, 40, 5, 6}), 9, false),
         {L"2026-12-15 14:00:15", L"Apply", en(12) + L", " + en(3) + L" and 3 more", L"9", L"No",
          en(12) + L"\r\n" + en(3) + L"\r\n" + en(40) + L"\r\n" + en(5) + L"\r\n" + en(6)}, true},
        {"five boxes in Chinese", "zh", Listing(RunKind::Undo, Boxes({12, 3, 40, 5, 6}), 9, true),
         {L"2026-12-15 14:00:15", L"撤消", zh(12) + L"、" + zh(3) + L" 等另外 3 项", L"9", L"是",
          zh(12) + L"\r\n" + zh(3) + L"\r\n" + zh(40) + L"\r\n" + zh(5) + L"\r\n" + zh(6)}, true},
        // A box this build does not know is named by its name.
        {"unknown box", "en", Listing(RunKind::Apply, {L"CheckBox999"}, 1, false),
         {L"2026-12-15 14:00:15", L"Apply", L"CheckBox999", L"1", L"No", L"CheckBox999"}, true},
        {"unreadable", "zh", RunListing{L"20261215-083016-000", kIdTime, std::nullopt, true},
         {L"2026-12-15 14:00:16", L"?", L"无法读取此运行的日志", L"?", L"是", L""}, false},
    };
    for (const auto& c : cases) {
        const RunRow row = MakeRunRow(c.run, FakeLocalTime, kThisBuild, c.language);
        EXPECT_EQ(ToUtf8(row.time), ToUtf8(c.row.time)) << c.name;
        EXPECT_EQ(ToUtf8(row.kind), ToUtf8(c.row.kind)) << c.name;
        EXPECT_EQ(ToUtf8(row.tweaks), ToUtf8(c.row.tweaks)) << c.name;
        EXPECT_EQ(ToUtf8(row.changes), ToUtf8(c.row.changes)) << c.name;
        EXPECT_EQ(ToUtf8(row.restored), ToUtf8(c.row.restored)) << c.name;
        EXPECT_EQ(ToUtf8(row.tip), ToUtf8(c.row.tip)) << c.name;
        // CanRestore is decided from the listing alone: a run already restored ("restored undo")
        // may still be restored again.
        EXPECT_EQ(CanRestore(c.run), c.restorable) << c.name;
    }
}

// Splits on CRLF. A text without any CRLF, including an empty one, gives one line, and a trailing
// CRLF gives a last empty line. When find returns npos, substr takes everything from `at` to the
// end.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(L"\r\n", at);
        lines.push_back(text.substr(at, end - at));
        if (end == std::wstring::npos) return lines;
        at = end + 2;
    }
}

// Every box of the catalogue in one run, so the tip cannot hold all of their captions. It must
// stay under kRowTipCapacity, list a prefix of the captions in run order, and end with a line
// naming how many were left out: the total minus the captions listed.
TEST(RestoreDialogRows, ATipTooLongForTheTooltipEndsWithHowManyMore) {
    std::vector<std::wstring> every;
    for (const Tweak* tweak : TweaksInRunOrder()) every.push_back(tweak->Control);
    for (const char* language : {"en", "zh"}) {
        const std::wstring tip = MakeRunRow(Listing(RunKind::Apply, every, 1, false), FakeLocalTime, kThisBuild, language).tip;
        EXPECT_LT(tip.size(), kRowTipCapacity) << language;
        std::vector<std::wstring> lines = Lines(tip);
        const std::wstring last = lines.back();
        lines.pop_back();
        // After the "… more" line is dropped, at least eleven captions must still be listed.
        EXPECT_GT(lines.size(), 10u) << language;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(ToUtf8(lines[i]), ToUtf8(BoxCaptionIn(*TweaksInRunOrder()[i], kThisBuild, language))) << language;
        const std::wstring more = std::to_wstring(every.size() - lines.size());
        EXPECT_EQ(ToUtf8(last), ToUtf8(std::string_view(language) == "en" ? L"\u2026 and " + more + L" more"
                                                                         : L"\u2026 等另外 " + more + L" 项"))
            << language;
    }
}

// Box 3 appears twice as Restored but is named once, in run order, before box 1. The Unchanged box
// 2 is named nowhere, the Skipped box 5 falls under "Changed since the run", and the NotRestorable
// box 4 under "Cannot be put back". The question is a Yes/No box that comes to the foreground and
// stays topmost.
TEST(RestoreQuestion, NamesWhatWillBePutBackOnceEachInRunOrderAndWhatCannot) {
    const FinalQuestion question = ComposeRestoreQuestion(
        kTime,
        Result({{3, RestoreOutcome::Restored}, {1, RestoreOutcome::Restored}, {3, RestoreOutcome::Restored},
                {2, RestoreOutcome::Unchanged}, {5, RestoreOutcome::Skipped}, {4, RestoreOutcome::NotRestorable}}),
        kThisBuild, "en");
    EXPECT_EQ(question.flags, kMbYesNo | kMbIconQuestion | kMbSetForeground | kMbTopmost);
    EXPECT_EQ(ToUtf8(question.text),
              ToUtf8(L"Restore the state before the run of 2026-12-15 08:30:15?\r\n\r\nWill be put back:\r\n" +
                     Caption(3) + L"\r\n" + Caption(1) + L"\r\n\r\nChanged since the run, left as it is:\r\n" +
                     Caption(5) + L"\r\n\r\nCannot be put back:\r\n" + Caption(4)));
}

// Thirteen restored boxes: captions 1 to 10 are listed and 11 is not, and the text ends with 13 −
// 10 = 3 more.
TEST(RestoreQuestion, ListsAtMostTenCaptionsThenHowManyMore) {
    std::vector<std::pair<int, RestoreOutcome>> lines;
    for (int box = 1; box <= 13; ++box) lines.push_back({box, RestoreOutcome::Restored});
    const std::wstring text = ComposeRestoreQuestion(kTime, Result(lines), kThisBuild, "en").text;
    EXPECT_NE(text.find(Caption(10)), std::wstring::npos);
    // The CRLFs on both sides keep a match inside a longer caption from counting as box 11's own
    // line.
    EXPECT_EQ(text.find(L"\r\n" + Caption(11) + L"\r\n"), std::wstring::npos);
    EXPECT_TRUE(text.ends_with(L"\r\n\u2026 and 3 more")) << ToUtf8(text);
}

// Restored and Unchanged lines together count as everything being back, which gives an information
// box. One Failed line switches the report to a warning that lists the failed boxes' captions
// under "Failed:".
TEST(RestoreReport, AllBackOrWhatWasLeft) {
    const FinalQuestion back =
        ComposeRestoreReport(kTime, Result({{1, RestoreOutcome::Restored}, {2, RestoreOutcome::Unchanged}}), kThisBuild, "en");
    EXPECT_EQ(ToUtf8(back.text), "The state before the run of 2026-12-15 08:30:15 is back.");
    EXPECT_EQ(back.flags, kMbOk | kMbIconInformation | kMbSetForeground | kMbTopmost);

    const FinalQuestion partly =
        ComposeRestoreReport(kTime, Result({{1, RestoreOutcome::Restored}, {2, RestoreOutcome::Failed}}), kThisBuild, "en");
    EXPECT_EQ(ToUtf8(partly.text), ToUtf8(L"Not everything before the run of 2026-12-15 08:30:15 could be put back."
                                          L"\r\n\r\nFailed:\r\n" + Caption(2)));
    EXPECT_EQ(partly.flags, kMbOk | kMbIconWarning | kMbSetForeground | kMbTopmost);
}

}  // namespace
}  // namespace vorlisk
