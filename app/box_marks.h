// What the window shows of a tweak's state: the mark beside a box's caption (a glyph, and the word
// where there is room) and the targets in the box's tooltip. Portable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run/state.h"
#include "engine/settings/languages.h"

namespace vorlisk {

// A state's mark: a glyph of its own shape (never told apart by colour alone) and the key of its
// word. Nothing for n/a.
struct StateMark {
    const wchar_t* glyph;
    const char* wordKey;  // StateMark.Applied, ...
};
std::optional<StateMark> MarkOf(TweakState state);

enum class MarkFit { Nothing, Glyph, GlyphAndWord };

// How much of a mark a box shows: the glyph and word when they fit between the caption's end
// (`captionRight`, plus a gap) and the box's right edge, else the glyph alone.
MarkFit FitMark(int captionRight, int glyphWidth, int glyphAndWordWidth, int boxWidth);
inline constexpr int kMarkGap = 6;  // pixels between caption and mark

// The mark's text for `fit`: "glyph word", "glyph" or nothing.
std::wstring MarkText(const StateMark& mark, MarkFit fit, const TextTable& texts);

// The targets of a tooltip, one per line: where it is, then its current and wanted states, with the
// state words in the language of `texts` and registry paths as they are.
std::wstring TargetLines(const std::vector<TargetReading>& targets, const TextTable& texts);

}  // namespace vorlisk
