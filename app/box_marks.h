// What the window shows of a tweak's state: the mark beside a box's caption (a shape, and the word
// where there is room), the same word as the box's accessible description, and the targets in the
// box's tooltip. Portable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run/state.h"
#include "engine/settings/languages.h"

namespace vorlisk {

// The shape of a state's mark, drawn rather than written: the font has no such glyphs everywhere
// (Tahoma lacks the half-filled circle; Wine's lacks the filled one too).
enum class MarkShape {
    Filled,      // a filled circle
    Ring,        // a hollow circle
    HalfFilled,  // a circle whose left half is filled
    Question,    // a question mark of the box's font
};

// A state's mark: a shape of its own (never told apart by colour alone) and the key of its word.
// Nothing for n/a.
struct StateMark {
    MarkShape shape;
    const char* wordKey;  // StateMark.Applied, ...
};
std::optional<StateMark> MarkOf(TweakState state);

// A drawn shape's square side and the thickness of its outline, in pixels, for a font whose
// characters are `emHeight` pixels high: so the shape grows with the font at a higher dpi. The
// side is odd, so that a circle has a middle pixel.
struct ShapeSize {
    int side;
    int stroke;
};
ShapeSize ShapeSizeFor(int emHeight);

enum class MarkFit { Nothing, Glyph, GlyphAndWord };

// How much of a mark a box shows: the glyph (the shape) and word when they fit between the
// caption's end (`captionRight`, plus `gap`) and the box's right edge, else the glyph alone.
MarkFit FitMark(int captionRight, int glyphWidth, int glyphAndWordWidth, int boxWidth, int gap);
inline constexpr int kMarkGap = 6;  // pixels between caption and mark at 96 dpi, scaled with the window's

// The word of a mark in the language of `texts`.
std::wstring MarkWord(const StateMark& mark, const TextTable& texts);

// A box's accessible description: its mark's word, as a screen reader says the state; empty (no
// description) for n/a, and while the state has not been read.
std::wstring MarkDescription(std::optional<TweakState> state, const TextTable& texts);

// The targets of a tooltip, one per line: where it is, then its current and wanted states, with the
// state words in the language of `texts` and registry paths as they are.
std::wstring TargetLines(const std::vector<TargetReading>& targets, const TextTable& texts);

}  // namespace vorlisk
