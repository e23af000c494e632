// The boxes' state marks as the main window draws them: the states taken from the reader, and each
// mark drawn after its box's own drawing (the marks' rules: box_marks.h).
#include "app/main_window.h"

#include <commctrl.h>

#include "app/box_marks.h"
#include "catalogue/language_captions.h"
#include "engine/settings/languages.h"

namespace vorlisk {

namespace {

// The check mark's square and the space before the caption, in front of the caption's text.
constexpr int kCheckWidth = 17;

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
                if (changed) InvalidateRect(box.hwnd, nullptr, TRUE);
            }
}

const TForm1::Box* TForm1::BoxOf(HWND hwnd) const {
    for (const Box& box : boxes_)
        if (box.hwnd == hwnd) return &box;
    return nullptr;
}

TForm1::ShownMark TForm1::MarkOfBox(const Box& box) const {
    if (!box.state) return {};
    const std::optional<StateMark> mark = MarkOf(*box.state);
    if (!mark) return {};
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(box.hwnd, WM_GETFONT, 0, 0));
    const std::wstring caption = BoxCaptionIn(*box.tweak, kThisBuild, InterfaceLanguage());
    const TextTable& texts = BuiltInTexts(InterfaceLanguage());
    const auto width = [&](const std::wstring& text) {
        return TextSize(box.hwnd, font, text).value_or(SIZE{}).cx;
    };
    RECT client;
    GetClientRect(box.hwnd, &client);
    return {mark, FitMark(kCheckWidth + width(caption), width(mark->glyph),
                          width(MarkText(*mark, MarkFit::GlyphAndWord, texts)), client.right)};
}

void TForm1::DrawMark(HWND hwnd) const {
    const Box* box = BoxOf(hwnd);
    if (!box || !IsWindowVisible(hwnd)) return;
    const ShownMark shown = MarkOfBox(*box);
    if (!shown.mark) return;
    const std::wstring text = MarkText(*shown.mark, shown.fit, BuiltInTexts(InterfaceLanguage()));
    WindowDc dc(hwnd);
    if (!dc) return;
    const SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    RECT client;
    GetClientRect(hwnd, &client);
    RECT area{client.right - size.cx - 2, client.top, client.right, client.bottom};
    // The box's own ground, as its parent gives it for the caption.
    const auto ground = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc.Get(), &area, ground ? ground : GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &area,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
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
