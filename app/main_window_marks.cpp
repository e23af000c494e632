// The boxes' state marks as the main window draws them: the states taken from the reader, each
// mark drawn after its box's own drawing, and given to screen readers as the box's description
// (the marks' rules: box_marks.h).
#include "app/main_window.h"

#include <commctrl.h>

#include "app/box_marks.h"
#include "app/display_scale.h"
#include "catalogue/language_captions.h"
#include "engine/settings/languages.h"

namespace vorlisk {

namespace {

// 96-dpi figures, scaled with the box's dpi: the check mark's square and the space before the
// caption, in front of the caption's text; the room kept after the mark.
constexpr int kCheckWidth = 17;
constexpr int kMarkMargin = 2;
constexpr std::wstring_view kQuestionMark = L"?";

// A box's mark and where it goes in the box's client area, measured in the box's font at its dpi.
struct PlacedMark {
    StateMark mark;
    std::wstring word;
    MarkFit fit = MarkFit::Nothing;
    ShapeSize size{};
    int textTop = 0;   // the line of the word and of the question mark
    RECT glyph{};      // the shape's square, or the question mark's cell
    int wordLeft = 0;  // where the word starts, when it shows
    int left = 0;      // the mark's ground reaches from here to the box's right edge
};

// `dc` has the box's font selected; `dpi` is the window's, which its fonts are made for.
std::optional<PlacedMark> PlaceMark(HDC dc, HWND hwnd, const Tweak& tweak, TweakState state, int dpi) {
    const std::optional<StateMark> mark = MarkOf(state);
    if (!mark) return std::nullopt;
    const auto width = [dc](std::wstring_view text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int em = metrics.tmHeight - metrics.tmInternalLeading;
    RECT client;
    GetClientRect(hwnd, &client);

    PlacedMark placed{*mark, MarkWord(*mark, BuiltInTexts(InterfaceLanguage()))};
    placed.size = ShapeSizeFor(em);
    const bool question = mark->shape == MarkShape::Question;
    const int glyph = question ? width(kQuestionMark) : placed.size.side;
    const int space = width(L" ");
    const int word = width(placed.word);
    const int captionRight = Scaled(kCheckWidth, dpi) + width(BoxCaptionIn(tweak, kThisBuild, InterfaceLanguage()));
    placed.fit = FitMark(captionRight, glyph, glyph + space + word, client.right, Scaled(kMarkGap, dpi));

    placed.textTop = (client.bottom - metrics.tmHeight) / 2;  // as DT_VCENTER sets a line
    int right = client.right - Scaled(kMarkMargin, dpi);
    if (placed.fit == MarkFit::GlyphAndWord) {
        placed.wordLeft = right - word;
        right = placed.wordLeft - space;
    }
    if (question) {
        placed.glyph = {right - glyph, placed.textTop, right, placed.textTop + metrics.tmHeight};
    } else {
        // Centred on the characters' height, where a round glyph of the font would sit.
        const int top = placed.textTop + metrics.tmInternalLeading + (em - placed.size.side) / 2;
        placed.glyph = {right - glyph, top, right, top + placed.size.side};
    }
    // A space of ground before the glyph keeps it apart from a caption it overlaps.
    placed.left = placed.glyph.left - space;
    return placed;
}

void DrawShape(HDC dc, MarkShape shape, const RECT& square, int stroke, COLORREF colour) {
    // Inside the square at any thickness, so that the shape's size is the square's.
    const GdiObject<HPEN> pen(CreatePen(PS_INSIDEFRAME, stroke, colour));
    const Brush fill(CreateSolidBrush(colour));
    const SelectedObject withPen(dc, pen.Get());
    const SelectedObject withBrush(dc, shape == MarkShape::Filled ? fill.Get() : GetStockObject(NULL_BRUSH));
    Ellipse(dc, square.left, square.top, square.right, square.bottom);
    if (shape == MarkShape::HalfFilled) {
        const SelectedObject filled(dc, fill.Get());
        const int middle = (square.left + square.right) / 2;
        // Counter-clockwise from the top to the bottom: the left half.
        Chord(dc, square.left, square.top, square.right, square.bottom, middle, square.top, middle, square.bottom);
    }
}

}  // namespace

UINT BoxMarkMessage() {
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.BoxMark");
    return message;
}

void TForm1::TakeStates() {
    if (!reader_) return;
    std::optional<std::vector<TweakStatus>> statuses = reader_->Take();
    if (!statuses) return;
    for (TweakStatus& status : *statuses)
        for (Box& box : boxes_)
            if (box.tweak == status.tweak) {
                const bool changed = box.state != status.state;
                box.state = status.state;
                box.targets = std::move(status.targets);
                if (!box.hwnd) continue;  // its page, once built, shows them
                SetToolTipText(tips_, Handle(), box.hwnd, BoxTip(*box.tweak));
                DescribeBox(box);
                if (changed) InvalidateRect(box.hwnd, nullptr, TRUE);
            }
}

void TForm1::SetBoxAnnotations(std::unique_ptr<BoxAnnotations> annotations) {
    annotations_ = std::move(annotations);
    for (Box& box : boxes_) {
        box.description.clear();
        DescribeBox(box);
    }
}

void TForm1::DescribeBox(Box& box) {
    if (!box.hwnd || !annotations_) return;
    std::wstring description = MarkDescription(box.state, BuiltInTexts(InterfaceLanguage()));
    if (description == box.description) return;
    if (description.empty())
        annotations_->Clear(box.hwnd);
    else
        annotations_->Describe(box.hwnd, description);
    box.description = std::move(description);
}

void TForm1::ClearDescriptions() {
    if (!annotations_) return;
    // The service keeps what it was given until told otherwise, whatever becomes of the window.
    for (Box& box : boxes_)
        if (box.hwnd) {
            annotations_->Clear(box.hwnd);
            box.description.clear();
        }
}

const TForm1::Box* TForm1::BoxOf(HWND hwnd) const {
    for (const Box& box : boxes_)
        if (box.hwnd == hwnd) return &box;
    return nullptr;
}

TForm1::ShownMark TForm1::MarkOfBox(const Box& box) const {
    if (!box.state) return {};
    WindowDc dc(box.hwnd);
    if (!dc) return {};
    const SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(box.hwnd, WM_GETFONT, 0, 0)));
    const std::optional<PlacedMark> placed = PlaceMark(dc.Get(), box.hwnd, *box.tweak, *box.state, dpi_);
    if (!placed) return {};
    return {placed->mark, placed->fit};
}

void TForm1::DrawMark(HWND hwnd) const {
    const Box* box = BoxOf(hwnd);
    if (!box || !box->state || !IsWindowVisible(hwnd)) return;
    WindowDc dc(hwnd);
    if (!dc) return;
    const SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    const std::optional<PlacedMark> placed = PlaceMark(dc.Get(), hwnd, *box->tweak, *box->state, dpi_);
    if (!placed) return;
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT area{placed->left, client.top, client.right, client.bottom};
    // The box's own ground, as its parent gives it for the caption.
    const auto ground = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc.Get(), &area, ground ? ground : GetSysColorBrush(COLOR_WINDOW));
    const COLORREF colour = GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), colour);
    const auto write = [&](int x, std::wstring_view text) {
        TextOutW(dc.Get(), x, placed->textTop, text.data(), static_cast<int>(text.size()));
    };
    if (placed->mark.shape == MarkShape::Question)
        write(placed->glyph.left, kQuestionMark);
    else
        DrawShape(dc.Get(), placed->mark.shape, placed->glyph, placed->size.stroke, colour);
    if (placed->fit == MarkFit::GlyphAndWord) write(placed->wordLeft, placed->word);
}

LRESULT CALLBACK TForm1::BoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR form) {
    const TForm1& self = *reinterpret_cast<const TForm1*>(form);
    if (message == BoxMarkMessage()) {
        const Box* box = self.BoxOf(hwnd);
        if (!box || !box->state) return 0;
        const ShownMark shown = self.MarkOfBox(*box);
        return (static_cast<LRESULT>(*box->state) + 1) | (shown.fit == MarkFit::GlyphAndWord ? 0x10 : 0);
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, BoxProcedure, kBoxSubclass);
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    switch (message) {
    // The messages after which a button has drawn itself, by WM_PAINT or straight away.
    case WM_PAINT:
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case BM_SETCHECK:
    case BM_SETSTATE:
        self.DrawMark(hwnd);
        break;
    }
    return result;
}

}  // namespace vorlisk
