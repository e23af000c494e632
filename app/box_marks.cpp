#include "app/box_marks.h"

namespace vorlisk {

std::optional<StateMark> MarkOf(TweakState state) {
    switch (state) {
    case TweakState::Applied: return StateMark{L"\u25CF", "StateMark.Applied"};     // filled circle
    case TweakState::NotApplied: return StateMark{L"\u2013", "StateMark.NotApplied"};  // a dash: Tahoma has no hollow circle, it would look like a box
    case TweakState::Partly: return StateMark{L"\u25D0", "StateMark.Partly"};        // half-filled
    case TweakState::Unknown: return StateMark{L"?", "StateMark.Unknown"};
    case TweakState::NotApplicable: break;
    }
    return std::nullopt;
}

MarkFit FitMark(int captionRight, int glyphWidth, int glyphAndWordWidth, int boxWidth) {
    if (captionRight + kMarkGap + glyphAndWordWidth <= boxWidth) return MarkFit::GlyphAndWord;
    // A glyph is never left out: without it the state would not show at all.
    (void)glyphWidth;
    return MarkFit::Glyph;
}

std::wstring MarkText(const StateMark& mark, MarkFit fit, const TextTable& texts) {
    switch (fit) {
    case MarkFit::Nothing: return {};
    case MarkFit::Glyph: return mark.glyph;
    case MarkFit::GlyphAndWord: return std::wstring(mark.glyph) + L" " + texts.Get(mark.wordKey);
    }
    return {};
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
