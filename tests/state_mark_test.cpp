// The window's state marks: which glyph and word each state shows, when the word fits, and the
// targets listed in a box's tooltip.
#include <gtest/gtest.h>

#include <set>

#include "app/box_marks.h"
#include "engine/base/text.h"

namespace vorlisk {
namespace {

TEST(StateMark, EveryStateButNotApplicableHasItsOwnGlyphAndWord) {
    std::set<std::wstring> glyphs;
    for (TweakState state : {TweakState::Applied, TweakState::NotApplied, TweakState::Partly, TweakState::Unknown}) {
        const std::optional<StateMark> mark = MarkOf(state);
        ASSERT_TRUE(mark) << ToUtf8(StateName(state));
        glyphs.insert(mark->glyph);
        for (const char* language : {"zh", "en"})
            EXPECT_NE(BuiltInTexts(language).Find(mark->wordKey), nullptr) << mark->wordKey << " " << language;
    }
    EXPECT_EQ(glyphs.size(), 4u) << "two states would look alike";
    EXPECT_FALSE(MarkOf(TweakState::NotApplicable));
}

TEST(StateMark, TheWordShowsOnlyWhereCaptionAndMarkFitTheBox) {
    struct Case {
        int captionRight, glyph, glyphAndWord, box;
        MarkFit fit;
    };
    const Case cases[] = {
        {100, 10, 50, 156, MarkFit::GlyphAndWord},  // exactly: caption, gap, mark
        {100, 10, 50, 155, MarkFit::Glyph},         // one pixel short
        {150, 10, 50, 155, MarkFit::Glyph},         // not even the glyph fits: it shows all the same
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitMark(c.captionRight, c.glyph, c.glyphAndWord, c.box), c.fit) << c.box << " " << c.captionRight;
}

TEST(StateMark, TheTextIsTheGlyphThenTheWordOfTheLanguage) {
    const StateMark applied = *MarkOf(TweakState::Applied);
    EXPECT_EQ(MarkText(applied, MarkFit::GlyphAndWord, BuiltInTexts("zh")), std::wstring(applied.glyph) + L" 已生效");
    EXPECT_EQ(MarkText(applied, MarkFit::GlyphAndWord, BuiltInTexts("en")), std::wstring(applied.glyph) + L" Applied");
    EXPECT_EQ(MarkText(applied, MarkFit::Glyph, BuiltInTexts("en")), applied.glyph);
}

TEST(StateMark, TooltipListsEachTargetWithItsStatesInWords) {
    const Target value{TargetKind::Value, RegistryRoot::HKLM, L"\\SOFTWARE\\Policies\\X", L"AllowTelemetry"};
    const Target byDefault{TargetKind::Value, RegistryRoot::HKCU, L"\\Software\\Y", L""};
    const Target service{TargetKind::Service, RegistryRoot::HKLM, L"DiagTrack", L""};
    const std::vector<TargetReading> targets{
        {value, Absent(), ValueState(DwordData(0))},
        {byDefault, Unreadable(), Absent()},
        {service, Word(L"demand"), Word(L"disabled")},
    };
    EXPECT_EQ(TargetLines(targets, BuiltInTexts("en")),
              L"HKLM\\SOFTWARE\\Policies\\X\\AllowTelemetry\n    Now: absent    Wanted: REG_DWORD:0\n"
              L"HKCU\\Software\\Y\\@\n    Now: unreadable    Wanted: absent\n"
              L"service DiagTrack\n    Now: demand    Wanted: disabled");
    EXPECT_EQ(TargetLines({targets[0]}, BuiltInTexts("zh")),
              L"HKLM\\SOFTWARE\\Policies\\X\\AllowTelemetry\n    当前: 不存在    应为: REG_DWORD:0");
    EXPECT_EQ(TargetLines({}, BuiltInTexts("en")), L"");
}

}  // namespace
}  // namespace vorlisk
