// The window's state marks: which shape and word each state shows, how large the shape is drawn,
// when the word fits, what a screen reader is told, and the targets listed in a box's tooltip.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/box_marks.h"
#include "engine/base/text.h"

namespace vorlisk {
namespace {

TEST(StateMark, EveryStateButNotApplicableHasItsOwnShapeAndWord) {
    const struct {
        TweakState state;
        MarkShape shape;
        const wchar_t* english;
    } cases[] = {
        {TweakState::Applied, MarkShape::Filled, L"Applied"},
        {TweakState::NotApplied, MarkShape::Ring, L"Not applied"},
        {TweakState::Partly, MarkShape::HalfFilled, L"Partly"},
        {TweakState::Unknown, MarkShape::Question, L"Unknown"},
    };
    std::set<MarkShape> shapes;
    for (const auto& c : cases) {
        const std::optional<StateMark> mark = MarkOf(c.state);
        ASSERT_TRUE(mark) << ToUtf8(StateName(c.state));
        EXPECT_EQ(mark->shape, c.shape) << ToUtf8(StateName(c.state));
        shapes.insert(mark->shape);
        EXPECT_EQ(MarkWord(*mark, BuiltInTexts("en")), c.english);
        EXPECT_NE(BuiltInTexts("zh").Find(mark->wordKey), nullptr) << mark->wordKey;
    }
    EXPECT_EQ(shapes.size(), 4u) << "two states would look alike";
    EXPECT_FALSE(MarkOf(TweakState::NotApplicable));
}

TEST(StateMark, TheWordShowsOnlyWhereCaptionAndMarkFitTheBox) {
    struct Case {
        int captionRight, glyph, glyphAndWord, box, gap;
        MarkFit fit;
    };
    const Case cases[] = {
        {100, 10, 50, 156, kMarkGap, MarkFit::GlyphAndWord},  // exactly: caption, gap, mark
        {100, 10, 50, 155, kMarkGap, MarkFit::Glyph},         // one pixel short
        {150, 10, 50, 155, kMarkGap, MarkFit::Glyph},         // not even the glyph fits: it shows all the same
        {100, 10, 50, 159, 9, MarkFit::GlyphAndWord},         // the gap at 144 dpi, exactly
        {100, 10, 50, 158, 9, MarkFit::Glyph},                // a box that fits at 96 dpi does not at 144
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitMark(c.captionRight, c.glyph, c.glyphAndWord, c.box, c.gap), c.fit)
            << c.box << " " << c.captionRight << " " << c.gap;
}

TEST(StateMark, TheShapeGrowsWithTheFont) {
    const struct {
        int em;  // the characters' height of the box's font
        ShapeSize size;
    } cases[] = {
        {11, {7, 1}},   // Tahoma of 11 pixels: 96 dpi
        {14, {9, 1}},   // 120 dpi
        {17, {11, 2}},  // 144 dpi
        {22, {15, 2}},  // 192 dpi
        {3, {5, 1}},    // a tiny font still gets a shape that tells a ring from a disc
    };
    for (const auto& c : cases) {
        const ShapeSize size = ShapeSizeFor(c.em);
        EXPECT_EQ(size.side, c.size.side) << c.em;
        EXPECT_EQ(size.stroke, c.size.stroke) << c.em;
    }
    int previous = 0;
    for (int em = 1; em <= 100; ++em) {
        const ShapeSize size = ShapeSizeFor(em);
        EXPECT_EQ(size.side % 2, 1) << em << ": no middle pixel";
        EXPECT_GE(size.side, previous) << em;
        EXPECT_LT(size.side, std::max(em, 5) + 1) << em << ": higher than the characters";
        // A ring keeps a hollow of at least three pixels across: never a disc.
        EXPECT_GE(size.side - 2 * size.stroke, 3) << em;
        previous = size.side;
    }
}

TEST(StateMark, TheDescriptionIsTheWordOfTheLanguageOrNothing) {
    const struct {
        std::optional<TweakState> state;
        const char* language;
        const wchar_t* description;
    } cases[] = {
        {TweakState::Applied, "en", L"Applied"},
        {TweakState::NotApplied, "en", L"Not applied"},
        {TweakState::Partly, "en", L"Partly"},
        {TweakState::Unknown, "en", L"Unknown"},
        {TweakState::Applied, "zh", L"已生效"},
        {TweakState::NotApplied, "zh", L"未生效"},
        {TweakState::Partly, "zh", L"部分"},
        {TweakState::Unknown, "zh", L"未知"},
        {TweakState::NotApplicable, "en", L""},
        {std::nullopt, "zh", L""},  // not read yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(MarkDescription(c.state, BuiltInTexts(c.language))), ToUtf8(c.description))
            << (c.state ? ToUtf8(StateName(*c.state)) : "not read") << " " << c.language;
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
