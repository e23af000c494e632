#include "app/box_marks.h"

#include <algorithm>

namespace vorlisk {

std::optional<StateMark> MarkOf(TweakState state) {
    switch (state) {
    case TweakState::Applied: return StateMark{MarkShape::Filled, "StateMark.Applied"};
    case TweakState::NotApplied: return StateMark{MarkShape::Ring, "StateMark.NotApplied"};
    case TweakState::Partly: return StateMark{MarkShape::HalfFilled, "StateMark.Partly"};
    case TweakState::Unknown: return StateMark{MarkShape::Question, "StateMark.Unknown"};
    case TweakState::NotApplicable: break;
    }
    return std::nullopt;
}

ShapeSize ShapeSizeFor(int emHeight) {
    // About two thirds of the characters' height, as a round glyph of the font would be; never so
    // small that a ring and a filled circle look alike.
    const int side = std::max(5, (2 * emHeight + 1) / 3) | 1;
    // As thick as the font's own strokes: about a tenth of its height.
    const int stroke = std::max(1, (emHeight + 5) / 10);
    return {side, stroke};
}

MarkFit FitMark(int captionRight, int glyphWidth, int glyphAndWordWidth, int boxWidth, int gap) {
    if (captionRight + gap + glyphAndWordWidth <= boxWidth) return MarkFit::GlyphAndWord;
    // A glyph is never left out: without it the state would not show at all.
    (void)glyphWidth;
    return MarkFit::Glyph;
}

std::wstring MarkWord(const StateMark& mark, const TextTable& texts) { return texts.Get(mark.wordKey); }

std::wstring MarkDescription(std::optional<TweakState> state, const TextTable& texts) {
    const std::optional<StateMark> mark = state ? MarkOf(*state) : std::nullopt;
    return mark ? MarkWord(*mark, texts) : std::wstring();
}

namespace {

std::wstring Where(const Target& target) {
    switch (target.kind) {
    case TargetKind::Value:
        return std::wstring(target.root == RegistryRoot::HKLM ? L"HKLM" : L"HKCU") + target.path + L"\\" +
               (target.name.empty() ? L"@" : target.name);
    case TargetKind::Hosts:
    case TargetKind::Hibernation: return KindName(target.kind);
    default: return std::wstring(KindName(target.kind)) + L" " + target.path;
    }
}

// A state in words: the few that are texts in the language, the rest (values, start types) as
// `status --steps` spells them.
std::wstring InWords(const TargetState& state, const TextTable& texts) {
    if (state.kind == TargetState::Kind::Unreadable) return texts.Get("StateTip.Unreadable");
    if (state.kind == TargetState::Kind::NotApplicable) return texts.Get("StateTip.NotApplicable");
    if (!state.value && state.word == L"absent") return texts.Get("StateTip.Absent");
    if (!state.value && state.word == L"present") return texts.Get("StateTip.Present");
    return Spell(state);
}

}  // namespace

std::wstring TargetLines(const std::vector<TargetReading>& targets, const TextTable& texts) {
    std::wstring lines;
    for (const TargetReading& reading : targets) {
        if (!lines.empty()) lines += L"\n";
        lines += Where(reading.target) + L"\n    " + texts.Get("StateTip.Now") + L": " +
                 InWords(reading.current, texts) + L"    " + texts.Get("StateTip.Wanted") + L": " +
                 InWords(reading.wanted, texts);
    }
    return lines;
}

}  // namespace vorlisk
