/*
 * Implements the Win32 control layer declared in controls.h: fonts made per dpi, the Window base
 * whose static procedure routes each message to the C++ object bound at WM_NCCREATE, thin Create
 * functions for standard controls, and three window types built on that base. Container paints its
 * background, colours its children's text and forwards their WM_COMMAND and WM_NOTIFY to its
 * parent. ScrollBox adds vertical scrolling and passes every message it does not consume on to
 * Container. Picture decodes its PNGs when first needed and rebuilds its bitmap whenever its size
 * changes. Every message these objects handle goes through Window::Procedure, so an exception from
 * any handler ends in ShowErrorBox.
 */
#include "app/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "engine/base/text.h"

namespace vorlisk {

namespace {

// Every child is created visible in the module's instance. The id travels in the HMENU slot, as
// Win32 does for child windows, so it comes back as the control id in WM_COMMAND. A null font
// leaves the control's default font.
HWND CreateChild(const wchar_t* windowClass, DWORD exStyle, DWORD style, const std::wstring& text, Place p,
                 HWND parent, int id, HFONT font) {
    HWND hwnd = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, p.x, p.y,
                                p.width, p.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
    if (hwnd && font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return hwnd;
}

}  // namespace

// The LOGFONTW starts zeroed, so width, escapement, orientation and italic keep their defaults.
// lstrcpynW cuts a face name longer than LF_FACESIZE - 1 characters and always ends it with a
// null.
Font MakeFont(const wchar_t* face, int height, bool bold, bool underline) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return Font(CreateFontIndirectW(&lf));
}

HFONT FontSet::Get(FontKind kind) {
    struct FontShape {
        int height;
        bool bold, underline;
    };
    // In the order of FontKind.
    constexpr FontShape kShapes[] = {{-11, false, false}, {-11, true, false}, {-19, false, false},
                                    {-11, false, true},  {-13, true, false}, {-11, true, true}};
    // Keeps the shape table and fonts_ at the same length, six, so a FontKind added without a
    // shape does not compile.
    static_assert(std::size(kShapes) == std::extent_v<decltype(fonts_)>);
    const auto index = static_cast<size_t>(kind);
    // Each font is made once per set, on its first request, with its height scaled from the 96-dpi
    // figure: at 192 dpi the Normal height -11 becomes MulDiv(-11, 192, 96) = -22.
    if (!fonts_[index]) {
        const FontShape& shape = kShapes[index];
        fonts_[index] = MakeFont(L"Tahoma", MulDiv(shape.height, dpi_, 96), shape.bold, shape.underline);
    }
    return fonts_[index].Get();
}

// Returns nothing when the window's device context cannot be had or GetTextExtentPoint32W fails.
// The length is passed explicitly, so the view need not end with a null.
std::optional<SIZE> TextSize(HWND window, HFONT font, std::wstring_view text) {
    const WindowDc dc(window);
    if (!dc) return std::nullopt;
    const SelectedObject selected(dc.Get(), font);
    SIZE size{};
    if (!GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &size)) return std::nullopt;
    return size;
}

// With no owner, topmost and brought to the foreground, the box shows even while the main window
// is disabled by a modal window or does not exist yet.
void ShowErrorBox(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"Vorlisk", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

// ---- Window ----

Window::~Window() {
    // Clearing GWLP_USERDATA first unbinds the object, so the messages DestroyWindow sends pass
    // through Procedure to DefWindowProcW rather than to the HandleMessage of an object whose
    // derived parts are already destroyed.
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

// The class is registered only when GetClassInfoExW does not find it, so the first WindowClass
// with a given name fixes the style, icon and background of every later window of that name.
// Passing `this` as the creation parameter lets Procedure bind the object at WM_NCCREATE, before
// CreateWindowExW returns; hwnd_ is set there, not from the return value.
void Window::CreateOwnWindow(DWORD exStyle, DWORD style, const wchar_t* text, int x, int y, int width, int height,
                             HWND parent, HMENU menuOrId, const WindowClass& windowClass) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, windowClass.name, &wc)) {
        wc.style = windowClass.style;
        wc.lpfnWndProc = &Window::Procedure;
        wc.hInstance = instance;
        wc.hIcon = windowClass.icon;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = windowClass.background;
        wc.lpszClassName = windowClass.name;
        RegisterClassExW(&wc);
    }
    CreateWindowExW(exStyle, windowClass.name, text, style, x, y, width, height, parent, menuOrId, instance, this);
}

// Every message a derived class leaves to the base goes to DefWindowProcW.
LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

void Window::RunModal(HWND owner, HWND focus, const std::function<bool()>& open, const std::function<void()>& close) {
    // The owner is disabled before this window shows, so no click reaches it while the loop runs.
    // `open` is tested before each message, so the handler that ends the window only has to make
    // it false.
    EnableWindow(owner, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(focus);
    MSG message;
    while (open()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {  // the program is ending: close, and leave the quit to the main loop
            close();
            // Reposting WM_QUIT's wParam hands the exit code on to the main loop, whose own
            // GetMessageW then ends too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // GetMessageW failed: the window is closed, but no quit is posted.
        if (got == -1) {
            close();
            break;
        }
        // A message IsDialogMessageW has handled, such as a Tab or an arrow key, is not dispatched
        // a second time.
        if (!IsDialogMessageW(hwnd_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void Window::EndModal(HWND owner) {
    EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries lpCreateParams, the `this` CreateOwnWindow
    // passed. Messages before it, and any after unbinding, find no pointer and go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    // At WM_NCDESTROY, the last message a window gets, the binding and hwnd_ are cleared, so the
    // destructor does not destroy the window a second time.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        // The error of an event handler is reported and the program goes on.
        ShowErrorBox(FromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(L"Unknown error");
    }
    // A message whose handler threw answers 0.
    return 0;
}

// ---- Controls ----

HWND CreateButton(HWND parent, int id, const wchar_t* caption, Place place, HFONT font, bool isDefault) {
    return CreateChild(WC_BUTTONW, 0, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), caption, place,
                       parent, id, font);
}

HWND CreateCheckBox(HWND parent, int id, const std::wstring& caption, Place place, HFONT font, bool checked) {
    // BS_NOTIFY: the scroll box hears of the focus and brings the box into view.
    HWND box = CreateChild(WC_BUTTONW, 0, WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, caption, place, parent, id, font);
    // The check state is set after creation because no creation style gives it. BS_AUTOCHECKBOX
    // then toggles the box on each click by itself.
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return box;
}

HWND CreateLabel(HWND parent, int id, const std::wstring& text, Place place, HFONT font, bool notify) {
    // SS_NOPREFIX shows an ampersand in the text as it is instead of as an underlined access key.
    return CreateChild(WC_STATICW, 0, SS_LEFT | SS_NOPREFIX | (notify ? SS_NOTIFY : 0), text, place, parent, id, font);
}

HWND CreateTabControl(HWND parent, int id, Place place, HFONT font, int tabHeight) {
    // WS_EX_CONTROLPARENT lets Tab move into controls placed inside the tab control. TCS_MULTILINE
    // wraps the tabs into rows instead of scrolling them.
    HWND tabs = CreateChild(WC_TABCONTROLW, WS_EX_CONTROLPARENT,
                            WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_MULTILINE | TCS_TABS, L"", place,
                            parent, id, font);
    // The width is left to the text; only the height is fixed.
    SendMessageW(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(0, tabHeight));
    return tabs;
}

HWND CreateProgressBar(HWND parent, int id, Place place) {
    HWND bar = CreateChild(PROGRESS_CLASSW, 0, PBS_SMOOTH | PBS_SMOOTHREVERSE, L"", place, parent, id, nullptr);
    // The range 0 to 100 at position 0 is the empty look that SetMarquee also returns to.
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    return bar;
}

HWND CreateListView(HWND parent, int id, Place place, HFONT font) {
    HWND list = CreateChild(WC_LISTVIEWW, WS_EX_CLIENTEDGE,
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, L"", place,
                            parent, id, font);
    const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
    // Mask and value are the same, so these two extended styles are set and the others are left as
    // they are. LVS_EX_INFOTIP makes the list ask its parent for a row's tooltip.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    return list;
}

void SetMarquee(HWND bar, bool on) {
    const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    const bool isOn = (style & PBS_MARQUEE) != 0;
    // A bar already in the asked look is left alone, so the marquee is not restarted. The style
    // bit is set before PBM_SETMARQUEE starts the animation and cleared only after it stops.
    if (on == isOn) return;
    if (on) {
        SetWindowLongPtrW(bar, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
    } else {
        SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
        SetWindowLongPtrW(bar, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
        // Back at position 0, the normal bar is empty again.
        SendMessageW(bar, PBM_SETPOS, 0, 0);
    }
    // Erasing the background removes the last marquee frame or fill drawn in the other look.
    InvalidateRect(bar, nullptr, TRUE);
}

HWND CreateToolTipWindow(HWND owner, int maxWidth) {
    // TTS_ALWAYSTIP shows tips even while the owner is not the active window; TTS_NOPREFIX keeps
    // ampersands as they are.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    // A maximum width is what makes long texts wrap at maxWidth pixels instead of showing on one
    // line. A null tip skips both messages and is returned as it is.
    if (tip) SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    // An explanation takes time to read.
    if (tip) SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    return tip;
}

namespace {
// TTF_IDISHWND makes uId the tool's own window, so no rectangle is needed, and TTF_SUBCLASS lets
// the tooltip watch the tool's mouse messages itself. lpszText points into `text`, which stays
// valid for the SendMessageW call that uses it.
TTTOOLINFOW ToolInfo(HWND owner, HWND tool, const std::wstring& text) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    return info;
}
}  // namespace

void AddToolTip(HWND tip, HWND owner, HWND tool, const std::wstring& text) {
    TTTOOLINFOW info = ToolInfo(owner, tool, text);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void SetToolTipText(HWND tip, HWND owner, HWND tool, const std::wstring& text) {
    TTTOOLINFOW info = ToolInfo(owner, tool, text);
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// ---- Container ----

Container::Container(HWND parent, int id, Place p, COLORREF background, DWORD style, DWORD exStyle, bool visible)
    : background_(background), brush_(CreateSolidBrush(background)) {
    // WS_EX_CONTROLPARENT lets the dialog keys of RunModal move into the container's children;
    // WS_CLIPCHILDREN keeps its background fill from painting over them.
    CreateOwnWindow(WS_EX_CONTROLPARENT | exStyle, WS_CHILD | (visible ? WS_VISIBLE : 0) | WS_CLIPCHILDREN | style, L"", p.x, p.y,
                    p.width, p.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void Container::SetBackground(COLORREF colour) {
    background_ = colour;
    // The brush is replaced along with the colour, so WM_ERASEBKGND and the WM_CTLCOLOR answers
    // keep using one colour.
    brush_ = Brush(CreateSolidBrush(colour));
}

void Container::SetTextColour(HWND child, COLORREF colour) {
    // One entry per child: a second call for the same child overwrites its colour instead of
    // adding another pair.
    for (auto& [known, shown] : textColours_)
        if (known == child) {
            shown = colour;
            return;
        }
    textColours_.emplace_back(child, colour);
}

void Container::SetHandCursor(HWND child) { handChildren_.push_back(child); }

LRESULT Container::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        // Returning 1 tells the system the background is erased.
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush_.Get());
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // A child without a colour of its own gets the system's window-text colour. The
        // container's colour and brush, returned for its children, make their text background and
        // empty area match it.
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        for (const auto& [child, colour] : textColours_)
            if (child == reinterpret_cast<HWND>(lParam)) text = colour;
        SetTextColor(dc, text);
        SetBkColor(dc, background_);
        return reinterpret_cast<LRESULT>(brush_.Get());
    }
    case WM_SETCURSOR:
        // For WM_SETCURSOR, wParam is the window under the cursor. TRUE stops the default
        // processing from setting the arrow again.
        if (std::find(handChildren_.begin(), handChildren_.end(), reinterpret_cast<HWND>(wParam)) !=
            handChildren_.end()) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
        // Forwarded and answered with the parent's result, so a click in controls nested in
        // several containers still reaches the top.
        return SendMessageW(GetParent(Handle()), message, wParam, lParam);
    }
    return Default(message, wParam, lParam);
}

// ---- ScrollBox ----

ScrollBox::ScrollBox(HWND parent, int id, Place place, int dpi)
    : Container(parent, id, place, RGB(255, 255, 255), WS_VSCROLL, WS_EX_CLIENTEDGE), dpi_(dpi) {}

void ScrollBox::Rescale(int dpi) {
    // Keeps the same proportion: 100 pixels scrolled at 96 dpi become MulDiv(100, 192, 96) = 200
    // at 192 dpi. Nothing moves here; the owner moves the children.
    position_ = MulDiv(position_, dpi, dpi_);
    dpi_ = dpi;
}

void ScrollBox::UpdateRange() {
    int bottom = 0;
    // Mapped to client coordinates, children stand shifted up by the scroll, so adding position_
    // gives each bottom in the unscrolled content: a child ending at 250 while scrolled by 100
    // ends at 350.
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
        bottom = std::max(bottom, static_cast<int>(r.bottom) + position_);
    }
    range_ = bottom;
    RECT client;
    GetClientRect(Handle(), &client);
    // Never scrolled past the end, should the children have moved up.
    const int maxPosition = std::max(0, range_ - static_cast<int>(client.bottom));
    // range_ is set before this because ScrollTo reads it: content that has shrunk pulls the
    // position back to the new end.
    if (position_ > maxPosition) ScrollTo(maxPosition);
    // The range runs from 0 to range_ - 1 and a page is the client height, so with 600 pixels of
    // content and a client 200 high the thumb stops at 400. The maximum is kept at 0 or more for
    // an empty box.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(range_ - 1, 0),
                  static_cast<UINT>(client.bottom), position_, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void ScrollBox::ScrollTo(int position) {
    RECT client;
    GetClientRect(Handle(), &client);
    const int maxPosition = std::max(0, range_ - static_cast<int>(client.bottom));
    // Kept between 0 and range_ less the client height: with range 600 and client 200, a request
    // for 500 becomes 400.
    position = std::clamp(position, 0, maxPosition);
    if (position == position_) return;
    const int delta = position_ - position;
    position_ = position;
    // The delta is positive when scrolling up. SW_SCROLLCHILDREN moves the child windows along
    // with the pixels, which is why UpdateRange adds position_ back; UpdateWindow paints the
    // uncovered strip at once.
    ScrollWindowEx(Handle(), 0, delta, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, position_, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    UpdateWindow(Handle());
}

void ScrollBox::ScrollIntoView(HWND child) {
    RECT r, client;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(Handle(), &client);
    // A child above the top is scrolled to the top edge. A child below the bottom is scrolled just
    // far enough: client 300 high, child bottom at 340, scroll down 40.
    if (r.top < 0)
        ScrollTo(position_ + r.top);
    else if (r.bottom > client.bottom)
        ScrollTo(position_ + (r.bottom - client.bottom));
}

LRESULT ScrollBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The steps at 96 dpi: a line, and a wheel notch's three rows.
    const int line = MulDiv(8, dpi_, 96), notch = MulDiv(3 * 23, dpi_, 96);
    switch (message) {
    case WM_VSCROLL: {
        RECT client;
        GetClientRect(Handle(), &client);
        // GetScrollInfo is needed only for nTrackPos, which SIF_ALL includes. The thumb position
        // is taken as it is and clamped by ScrollTo.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(Handle(), SB_VERT, &si);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(position_ - line); break;
        case SB_LINEDOWN: ScrollTo(position_ + line); break;
        // A page is the client height.
        case SB_PAGEUP: ScrollTo(position_ - client.bottom); break;
        case SB_PAGEDOWN: ScrollTo(position_ + client.bottom); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(si.nTrackPos); break;
        case SB_TOP: ScrollTo(0); break;
        // range_ lies beyond the largest position, so ScrollTo clamps it to the last page.
        case SB_BOTTOM: ScrollTo(range_); break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Integer division: a standard delta of 120 is one notch, and a positive delta scrolls up
        // by 69 pixels at 96 dpi.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        ScrollTo(position_ - notches * notch);
        return 0;
    }
    case WM_COMMAND:
        // BN_SETFOCUS and BN_KILLFOCUS come from check boxes made with BS_NOTIFY. Both stop here
        // and are not forwarded; other commands go on through Container to the parent.
        if (HIWORD(wParam) == BN_SETFOCUS) {
            ScrollIntoView(reinterpret_cast<HWND>(lParam));
            return 0;
        }
        if (HIWORD(wParam) == BN_KILLFOCUS) return 0;
        break;
    }
    return Container::HandleMessage(message, wParam, lParam);
}

// ---- Picture ----

Picture::Picture(HWND parent, int id, Place p, SIZE size96, PictureSources sources, COLORREF background)
    : sources_(sources), size96_(size96), background_(CreateSolidBrush(background)) {
    // Its first WM_SIZE, sent while it is made, makes its first bitmap.
    CreateOwnWindow(0, WS_CHILD | WS_VISIBLE, L"", p.x, p.y, p.width, p.height, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void Picture::Fit(int width, int height) {
    // Decodes a PNG resource into its optional when that is empty and keeps it for later sizes.
    const auto decoded = [](std::optional<Pixels>& pixels, int resource) -> const Pixels& {
        if (!pixels) pixels = DecodePngResource(resource);
        return *pixels;
    };
    const Pixels& small = decoded(small_, sources_.png);
    // An empty small PNG or a 96-dpi size not above zero leaves the bitmap as it is; without one,
    // Paint fills only the background.
    if (small.Empty() || size96_.cx <= 0 || size96_.cy <= 0) return;
    // The target keeps the PNG's proportion to the picture: with small.width 32, size96_.cx 32 and
    // a window 48 wide, w = MulDiv(32, 48, 32) = 48.
    const int w = MulDiv(small.width, width, size96_.cx), h = MulDiv(small.height, height, size96_.cy);
    // A size equal to the bitmap already made needs nothing, so a WM_SIZE that keeps the size
    // costs nothing.
    if (bitmap_ && w == width_ && h == height_) return;
    const Pixels* chosen = &small;
    Pixels scaled;
    // With w 48, neither a 32-pixel small PNG nor a 64-pixel large one fits, so the large one is
    // scaled smoothly to 48; at 64 the large one is used as it is.
    if (w != small.width || h != small.height) {
        const Pixels& large = decoded(large_, sources_.png2x);
        chosen = &large;
        if (w != large.width || h != large.height) {
            scaled = ScaleSmooth(large, w, h);
            chosen = &scaled;
        }
    }
    // Premultiplied because Paint blends with AC_SRC_ALPHA. The invalidation does not erase, as
    // Paint fills the background itself.
    bitmap_ = PremultipliedBitmap(*chosen);
    width_ = w;
    height_ = h;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void Picture::Paint(HDC dc) {
    RECT r;
    GetClientRect(Handle(), &r);
    // The fill comes first so that transparent pixels show the background colour. The bitmap is
    // drawn at its own size from the top left, even in a larger window.
    FillRect(dc, &r, background_.Get());
    if (!bitmap_) return;
    const MemoryDc memory(dc);
    const SelectedObject selected(memory.Get(), bitmap_.Get());
    // AC_SRC_ALPHA with a constant alpha of 255 uses each pixel's own premultiplied alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // gdi32's own entry point: msimg32.dll need not be loaded at start for this one call.
    GdiAlphaBlend(dc, 0, 0, width_, height_, memory.Get(), 0, 0, width_, height_, blend);
}

LRESULT Picture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // The low and high words are the new client width and height.
        Fit(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 without painting leaves the whole background to Paint, so it is not painted
        // twice.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        Paint(dc);
        EndPaint(Handle(), &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // WM_PRINTCLIENT draws the same content into the device context it is given.
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        // The capture makes the button-up arrive even when released outside. A click counts only
        // when press and release are both inside the picture.
        SetCapture(Handle());
        return 0;
    case WM_LBUTTONUP: {
        if (!pressed_) return 0;
        pressed_ = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(Handle(), &r);
        // The words are cast to short so that they keep their sign when the mouse is left of or
        // above the window during capture.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (PtInRect(&r, at)) {
            const int id = GetDlgCtrlID(Handle());
            // The click reaches the parent as a notifying label's would, WM_COMMAND with
            // STN_CLICKED and the picture's id, so the parent handles both alike.
            SendMessageW(GetParent(Handle()), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                         reinterpret_cast<LPARAM>(Handle()));
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // A capture taken by another window cancels the press. ReleaseCapture above also leads
        // here, when pressed_ is already false.
        pressed_ = false;
        return 0;
    }
    return Default(message, wParam, lParam);
}

}  // namespace vorlisk
