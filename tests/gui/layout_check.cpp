/*
 * Checks that the main window's controls sit where the layout figures, given at 96 dpi, put them
 * once each is scaled by Scaled to the window's dpi, and that every box's caption fits its width.
 * ExpectMainWindowLayout finds the header panel through one of its buttons, the other controls by
 * class and text, and the two pictures by scanning the form's children for their rectangles. Each
 * tweak's box is reached through the catalogue and checked inside its scroll box, whose parent
 * sheet must be a child of the tab control. ExpectCaptionsFit relies on TextWidth, which measures
 * text in a font made for the same dpi.
 */
#include "tests/gui/layout_check.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "engine/base/text.h"

namespace vorlisk::gui {

namespace {

// Position and size are scaled separately, so right is never required to equal Scaled(x + width):
// at 144 dpi a width of 140 must measure 210 pixels whatever the left edge rounds to.
void ExpectRect(const RECT& r, int x, int y, int width, int height, int dpi, const std::string& what) {
    EXPECT_EQ(r.left, Scaled(x, dpi)) << what;
    EXPECT_EQ(r.top, Scaled(y, dpi)) << what;
    EXPECT_EQ(r.right - r.left, Scaled(width, dpi)) << what;
    EXPECT_EQ(r.bottom - r.top, Scaled(height, dpi)) << what;
}

}  // namespace

void ExpectMainWindowLayout(Program& program, int dpi) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    HWND form = program.Window();
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, Scaled(751, dpi));
    EXPECT_EQ(client.bottom, Scaled(573, dpi));

    // Controls of the window itself and of the header panel, where the layout puts them.
    struct Placed {
        const wchar_t* cls;
        const wchar_t* text;
        bool inPanel;
        int x, y, width, height;
    };
    const Placed placed[] = {
        {L"Button", L"立即获取VPN", true, 292, 20, 113, 28},
        {L"Button", L"我的IP地址", true, 416, 20, 113, 28},
        {L"Button", L"应用所选内容", false, 21, 528, 140, 28},
        {L"Button", L"撤消所选内容", false, 172, 528, 140, 28},
        {L"SysTabControl32", L"", false, 22, 87, 539, 386},
        {L"msctls_progress32", L"", false, 22, 488, 537, 25},
    };
    // The panel has no text to search by, so it is taken as the parent of a button known to live
    // in it, and must itself be a direct child of the form.
    HWND panel = GetParent(program.Button(L"立即获取VPN"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GetParent(panel), form);
    ExpectRect(RectIn(panel, form), 0, 0, 751, 68, dpi, "Panel1");
    for (const Placed& p : placed) {
        HWND hwnd = program.Find(p.cls, p.text);
        ASSERT_NE(hwnd, nullptr) << ToUtf8(p.text);
        ExpectRect(RectIn(hwnd, p.inPanel ? panel : form), p.x, p.y, p.width, p.height, dpi, ToUtf8(p.text));
    }
    // Label3 is the panel's second Static child in z-order, so the search starts again from the
    // first one found.
    HWND label3 = FindWindowExW(panel, nullptr, L"Static", nullptr);
    label3 = FindWindowExW(panel, label3, L"Static", nullptr);
    ASSERT_NE(label3, nullptr);
    ExpectRect(RectIn(label3, panel), 50, 39, 110, 13, dpi, "Label3");

    // The two pictures: the banner and the share button.
    int pictures = 0;
    // The pictures are found by rectangle alone, so exactly two children of the form must land on
    // those two rectangles.
    for (HWND hwnd = GetWindow(form, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        const RECT r = RectIn(hwnd, form);
        const auto at = [&](int x, int y, int width, int height) {
            return r.left == Scaled(x, dpi) && r.top == Scaled(y, dpi) && r.right - r.left == Scaled(width, dpi) &&
                   r.bottom - r.top == Scaled(height, dpi);
        };
        if (at(576, 88, 160, 466) || at(338, 531, 58, 21)) ++pictures;
    }
    EXPECT_EQ(pictures, 2);

    // Every box in its page's scroll box at 24,24 (481x280), at the row the catalogue gives.
    HWND tabs = FindWindowExW(form, nullptr, WC_TABCONTROLW, nullptr);
    // A box's parent is its scroll box and that box's parent is the page sheet; only the sheet's
    // parent is asserted, so a wrong nesting fails there.
    for (const CatalogueTab* tab : CatalogueTabs()) {
        for (const Tweak& tweak : tab->tweaks) {
            HWND box = program.CheckBox(tweak.Control);
            HWND scrollBox = GetParent(box);
            HWND sheet = GetParent(scrollBox);
            ASSERT_EQ(GetParent(sheet), tabs) << ToUtf8(tweak.Control);
            ExpectRect(RectIn(scrollBox, sheet), kScrollBox.x, kScrollBox.y, kScrollBox.width, kScrollBox.height, dpi,
                       "scroll box of " + ToUtf8(tweak.Control));
            ExpectRect(RectIn(box, scrollBox), kBoxX, tweak.Layout.y, tweak.Layout.width, kBoxHeight, dpi,
                       ToUtf8(tweak.Control));
        }
    }
    HWND warning = program.Find(L"Static", LabelText(*BuiltInAppsTab().label, kThisBuild));
    ASSERT_NE(warning, nullptr);
    // The warning label is measured against CheckBox71's scroll box, and only its top-left corner
    // is checked.
    const RECT w = RectIn(warning, GetParent(program.CheckBox(L"CheckBox71")));
    EXPECT_EQ(w.left, Scaled(20, dpi));
    EXPECT_EQ(w.top, Scaled(19, dpi));
}

int TextWidth(const std::wstring& text, int dpi) {
    // A negative height asks for the character height, scaled with the dpi: -11 at 96 dpi becomes
    // -22 at 192 dpi.
    const HFONT font = CreateFontW(MulDiv(-11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                   L"Tahoma");
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    // The text is measured as one line on the screen's device context, which is released and the
    // font deleted before returning.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

void ExpectCaptionsFit(Program& program, int dpi) {
    for (const Tweak* tweak : TweaksInComponentOrder()) {
        HWND box = program.CheckBox(tweak->Control);
        const std::wstring caption = Text(box);
        const RECT r = RectIn(box, GetParent(box));
        // A caption fits when the scaled check-mark width plus its measured text is no wider than
        // the box.
        EXPECT_LE(Scaled(kCheckMarkWidth, dpi) + TextWidth(caption, dpi), r.right - r.left)
            << ToUtf8(tweak->Control) << " " << ToUtf8(caption) << " at " << dpi << " dpi";
    }
}

}  // namespace vorlisk::gui
