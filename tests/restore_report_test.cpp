// The texts of a restore from the window: the dialog's lines, the confirmation and the report.
#include "app/restore_report.h"

#include <gtest/gtest.h>

#include "app/message_box_flags.h"
#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/text.h"

namespace vorlisk {
namespace {

const JournalTime kTime{2026, 12, 15, 8, 30, 15, 123};

std::wstring Caption(int box) {
    for (const Tweak* tweak : TweaksInRunOrder())
        if (tweak->Control == L"CheckBox" + std::to_wstring(box)) return BoxCaptionIn(*tweak, kThisBuild, "en");
    ADD_FAILURE() << "no CheckBox" << box;
    return {};
}

// Lines as a restore reports them: from the journal's last line to its first.
RestoreResult Result(const std::vector<std::pair<int, RestoreOutcome>>& inRunOrder) {
    RestoreResult result;
    for (auto it = inRunOrder.rbegin(); it != inRunOrder.rend(); ++it) {
        RestoreLine line;
        line.record.box = L"CheckBox" + std::to_wstring(it->first);
        line.outcome = it->second;
        result.lines.push_back(line);
    }
    return result;
}

RunListing Listing(RunKind kind, std::vector<std::wstring> boxes, std::size_t records, bool restored) {
    JournalContents contents;
    contents.header = JournalHeader{};
    contents.header->start = kTime;
    contents.header->kind = kind;
    contents.header->boxes = std::move(boxes);
    contents.records.resize(records);
    return {L"20261215-083015-123", kTime, contents, restored};
}

TEST(RestoreDialogLines, TimeKindBoxesChangesAndWhetherRestored) {
    const struct {
        const char* name;
        RunListing run;
        std::wstring text;
        bool restorable;
    } cases[] = {
        {"apply", Listing(RunKind::Apply, {L"CheckBox1", L"CheckBox2"}, 3, false),
         L"2026-12-15 08:30:15 UTC   apply   CheckBox1,CheckBox2   3 changes", true},
        {"restored undo", Listing(RunKind::Undo, {L"CheckBox7"}, 1, true),
         L"2026-12-15 08:30:15 UTC   undo   CheckBox7   1 change   restored", true},
        {"a restore", Listing(RunKind::Restore, {L"CheckBox7"}, 1, false),
         L"2026-12-15 08:30:15 UTC   restore   CheckBox7   1 change", false},
        {"unreadable", RunListing{L"20261215-083015-123", kTime, std::nullopt, false},
         L"2026-12-15 08:30:15 UTC   ?   cannot be read", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(RunListText(c.run)), ToUtf8(c.text)) << c.name;
        EXPECT_EQ(CanRestore(c.run), c.restorable) << c.name;
    }
}

TEST(RestoreQuestion, NamesWhatWillBePutBackOnceEachInRunOrderAndWhatCannot) {
    const FinalQuestion question = ComposeRestoreQuestion(
        kTime,
        Result({{3, RestoreOutcome::Restored}, {1, RestoreOutcome::Restored}, {3, RestoreOutcome::Restored},
                {2, RestoreOutcome::Unchanged}, {5, RestoreOutcome::Skipped}, {4, RestoreOutcome::NotRestorable}}),
        kThisBuild, "en");
    EXPECT_EQ(question.flags, kMbYesNo | kMbIconQuestion | kMbSetForeground | kMbTopmost);
    EXPECT_EQ(ToUtf8(question.text),
              ToUtf8(L"Restore the state before the run of 2026-12-15 08:30:15 UTC?\r\n\r\nWill be put back:\r\n" +
                     Caption(3) + L"\r\n" + Caption(1) + L"\r\n\r\nChanged since the run, left as it is:\r\n" +
                     Caption(5) + L"\r\n\r\nCannot be put back:\r\n" + Caption(4)));
}

TEST(RestoreQuestion, ListsAtMostTenCaptionsThenHowManyMore) {
    std::vector<std::pair<int, RestoreOutcome>> lines;
    for (int box = 1; box <= 13; ++box) lines.push_back({box, RestoreOutcome::Restored});
    const std::wstring text = ComposeRestoreQuestion(kTime, Result(lines), kThisBuild, "en").text;
    EXPECT_NE(text.find(Caption(10)), std::wstring::npos);
    EXPECT_EQ(text.find(L"\r\n" + Caption(11) + L"\r\n"), std::wstring::npos);
    EXPECT_TRUE(text.ends_with(L"\r\n\u2026 and 3 more")) << ToUtf8(text);
}

TEST(RestoreReport, AllBackOrWhatWasLeft) {
    const FinalQuestion back =
        ComposeRestoreReport(kTime, Result({{1, RestoreOutcome::Restored}, {2, RestoreOutcome::Unchanged}}), kThisBuild, "en");
    EXPECT_EQ(ToUtf8(back.text), "The state before the run of 2026-12-15 08:30:15 UTC is back.");
    EXPECT_EQ(back.flags, kMbOk | kMbIconInformation | kMbSetForeground | kMbTopmost);

    const FinalQuestion partly =
        ComposeRestoreReport(kTime, Result({{1, RestoreOutcome::Restored}, {2, RestoreOutcome::Failed}}), kThisBuild, "en");
    EXPECT_EQ(ToUtf8(partly.text), ToUtf8(L"Not everything before the run of 2026-12-15 08:30:15 UTC could be put back."
                                          L"\r\n\r\nFailed:\r\n" + Caption(2)));
    EXPECT_EQ(partly.flags, kMbOk | kMbIconWarning | kMbSetForeground | kMbTopmost);
}

}  // namespace
}  // namespace vorlisk
