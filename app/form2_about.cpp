/*
 * Shows the program's About box, a hidden window owned by the main window. Its five child controls
 * are laid out from a static table and given texts in the interface language each time the box is
 * shown. WindowProc links the HWND to its TForm2 through GWLP_USERDATA from WM_NCCREATE to
 * WM_NCDESTROY and passes every other message to OnMessage. ShowModal disables the owner and runs
 * its own message loop until Close hides the box. One instance lives in theForm2, which
 * CreateForm2 replaces and DestroyForm2 frees; the link labels and the button open pages or a file
 * through the ShellAndPower given at creation.
 */
#include "app/form2_about.h"

#include <algorithm>

#include "app/click_handlers.h"
#include "build_settings.h"
#include "engine/texts.h"

namespace vorlisk {
namespace {

constexpr wchar_t kClassName[] = L"TForm2";
constexpr wchar_t kCaption[] = L"关于";
constexpr int kClientWidth = 374;
constexpr int kClientHeight = 226;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;  // close box only
constexpr COLORREF kNavy = RGB(0, 0, 128);
// IDC_ARROW and IDC_HAND in their wide form, whatever UNICODE says.
const auto kArrowCursor = MAKEINTRESOURCEW(32512);
const auto kHandCursor = MAKEINTRESOURCEW(32649);

// Control IDs run from 101 in declaration order, so kButton1 is 105; they are passed as each
// child's HMENU and matched again in WM_COMMAND.
enum : int { kLabel1 = 101, kLabel7, kLabel3, kLabel4, kButton1 };

enum class FontKind { Form, Title, Bold, Link };

struct ControlLayout {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    int x, y, width, height;
    FontKind font;
    DWORD style;
    const char* textKey;  // its text in the interface language; nullptr: the same in every language
};

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kLinkLabel = kLabel | SS_NOTIFY;  // SS_NOTIFY: clicks and the hand cursor reach us

// Each row gives a child's window class, design-time text, client position and size, font, style
// and text key; CreateControls makes the children in this order.
const ControlLayout kControls[] = {
    {kLabel1, L"STATIC", L"Vorlisk", 34, 32, 92, 16, FontKind::Title, kLabel, "Form2.Label1"},
    {kLabel7, L"STATIC", L"1.5.0.0┊（2019年3月10日版）", 34, 63, 156, 13, FontKind::Bold, kLabel, "Form2.Label7"},
    {kLabel3, L"STATIC", build::kSiteAddressText, 34, 94, 110, 13, FontKind::Link, kLinkLabel, nullptr},
    {kLabel4, L"STATIC", L"最终用户许可协议", 34, 125, 96, 13, FontKind::Link, kLinkLabel, "Form2.Label4"},
    {kButton1, L"BUTTON", L"购买VPN服务", 33, 162, 126, 25, FontKind::Form,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Form2.Button1"},
};

// A negative height asks for that character height rather than cell height; a failed creation
// yields null, which Fonts' destructor skips.
HFONT MakeTahoma(int height, bool bold, bool underline) {
    return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                       GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// Reset before each replacement in CreateForm2, so the old window is destroyed before a new one is
// created.
std::unique_ptr<TForm2> theForm2;

// A label grows to its text where the system's fonts set it wider than designed, rather than clip it.
void WidenToText(HWND label, HFONT font, const ControlLayout& layout, const wchar_t* text) {
    HDC dc = GetDC(label);
    if (!dc) return;
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    const bool measured = GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent) != FALSE;
    // The previous font goes back before the DC is released, so the label's DC never keeps a font
    // that may later be deleted.
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    // Back to the designed width when the text is narrower again (after a change of language).
    if (measured)
        SetWindowPos(label, nullptr, 0, 0, std::max<int>(extent.cx, layout.width), layout.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The four fonts are made when the form is built and deleted together; copying is forbidden, so
// each is deleted once.
struct TForm2::Fonts {
    HFONT form = MakeTahoma(-11, false, false);
    HFONT title = MakeTahoma(-13, true, false);
    HFONT bold = MakeTahoma(-11, true, false);
    HFONT link = MakeTahoma(-11, true, true);

    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() {
        for (HFONT font : {form, title, bold, link})
            if (font) DeleteObject(font);
    }
    // FontKind::Form, and any value outside the listed cases, gets the form's normal font.
    HFONT Of(FontKind kind) const {
        switch (kind) {
            case FontKind::Title: return title;
            case FontKind::Bold: return bold;
            case FontKind::Link: return link;
            case FontKind::Form: break;
        }
        return form;
    }
};

TForm2::TForm2(HINSTANCE instance, HWND owner, ShellAndPower& shell)
    : owner_(owner), shell_(shell), fonts_(std::make_unique<Fonts>()) {
    WNDCLASSEXW windowClass{};
    // The class is registered only when this instance does not have it yet, so a later TForm2
    // reuses the registration.
    if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &TForm2::WindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, L"MAINICON");
        windowClass.hCursor = LoadCursorW(nullptr, kArrowCursor);
        // A system colour index plus one is the documented way to give a class background a system
        // colour brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        RegisterClassExW(&windowClass);
    }
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Turns the 374×226 client size into the outer window size for this style with no menu.
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    // Owned by the main window: above it, no task-bar button of its own. Hidden until asked for.
    CreateWindowExW(0, kClassName, kCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                    frame.bottom - frame.top, owner, nullptr, instance, this);
    // window_ is set from `this` during WM_NCCREATE, so it stays null when creation failed, and
    // then no controls are made.
    if (window_) CreateControls(instance);
}

TForm2::~TForm2() {
    // DestroyWindow sends WM_NCDESTROY, which clears window_; fonts_ is destroyed after this body,
    // once no control uses its fonts.
    if (window_) DestroyWindow(window_);
}

void TForm2::CreateControls(HINSTANCE instance) {
    // FALSE: no redraw is asked for while the box is still hidden.
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->form), FALSE);
    for (const auto& control : kControls) {
        HWND child = CreateWindowExW(0, control.className, control.text, control.style, control.x, control.y,
                                     control.width, control.height, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->Of(control.font)), FALSE);
        if (lstrcmpW(control.className, L"STATIC") == 0)
            WidenToText(child, fonts_->Of(control.font), control, control.text);
        // These handles let OnMessage pick the hand cursor, the link colour and the focus target.
        if (control.id == kLabel3) label3_ = child;
        if (control.id == kLabel4) label4_ = child;
        if (control.id == kButton1) button1_ = child;
    }
}

void TForm2::ApplyLanguage() {
    const TextTable& texts = BuiltInTexts(InterfaceLanguage());
    SetWindowTextW(window_, texts.Get("Form2").c_str());
    for (const auto& control : kControls) {
        // Rows with no key, such as the site address, keep the text they were created with.
        if (!control.textKey) continue;
        HWND child = GetDlgItem(window_, control.id);
        const std::wstring text = texts.Get(control.textKey);
        SetWindowTextW(child, text.c_str());
        if (lstrcmpW(control.className, L"STATIC") == 0)
            WidenToText(child, fonts_->Of(control.font), control, text.c_str());
    }
}

// False both once the window is destroyed and while it is hidden.
bool TForm2::Showing() const { return window_ && IsWindowVisible(window_); }

void TForm2::CentreOverOwner() {
    RECT ownerRect{}, boxRect{};
    if (!GetWindowRect(owner_, &ownerRect) || !GetWindowRect(window_, &boxRect)) return;
    const int width = boxRect.right - boxRect.left;
    const int height = boxRect.bottom - boxRect.top;
    // For example, an owner 800 wide at left 100 and a box 380 wide give x = 100 + (800 − 380) / 2
    // = 310.
    int x = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
    int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
    // Keep the box on the owner's screen, even when the owner hangs off its edge.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        // The right and bottom edges are clamped first, then the left and top, so a box larger
        // than the work area lines up with its top-left corner.
        if (x + width > work.right) x = work.right - width;
        if (y + height > work.bottom) y = work.bottom - height;
        if (x < work.left) x = work.left;
        if (y < work.top) y = work.top;
    }
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm2::ShowModal() {
    if (!window_ || Showing()) return;
    ApplyLanguage();  // the language may have changed since the box was last shown
    CentreOverOwner();
    // With the owner disabled, input reaches only the box until Close enables it again.
    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(button1_);

    MSG message;
    // The loop ends once Close has hidden the box; the WM_NULL that Close posts makes GetMessageW
    // return so this test is run again.
    while (Showing()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {  // the program is ending: close the box, leave the quit to the main loop
            Close();
            // The quit is posted again so that the main loop's own GetMessageW also ends, with the
            // same exit code.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) {
            Close();
            break;
        }
        // IsDialogMessageW handles Tab, Enter and Escape for the box; Escape arrives as IDCANCEL,
        // which OnMessage ignores.
        if (!IsDialogMessageW(window_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void TForm2::Close() {
    // The owner comes back first, so that it, not some other program, is activated.
    EnableWindow(owner_, TRUE);
    ShowWindow(window_, SW_HIDE);
    PostMessageW(window_, WM_NULL, 0, 0);  // wakes the modal loop to see the box hidden
}

void TForm2::Label3Click() { ShellOpenAsUser(shell_, build::kHomePageUrl); }

void TForm2::Button1Click() { ShellOpenAsUser(shell_, build::kVpnBenefitsUrl); }

void TForm2::Label4Click() { OpenBesideProgram(shell_, L"EULA.txt"); }

LRESULT CALLBACK TForm2::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries lpCreateParams; anything earlier finds no user
    // data and goes to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm2*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm2*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    // After this, later messages for the window find no form, and window_ no longer names a dead
    // handle.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->OnMessage(message, wParam, lParam);
}

LRESULT TForm2::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            // STN_CLICKED reaches the parent only because the link labels have SS_NOTIFY.
            if (id == kLabel3 && code == STN_CLICKED) Label3Click();
            if (id == kLabel4 && code == STN_CLICKED) Label4Click();
            if (id == kButton1 && code == BN_CLICKED) Button1Click();
            return 0;  // also swallows IDCANCEL from Escape: the box has no Cancel button
        }
        case WM_SETCURSOR: {
            const auto over = reinterpret_cast<HWND>(wParam);
            // Over any other window the default handling applies, which shows the class's arrow
            // cursor.
            if (over && (over == label3_ || over == label4_)) {
                SetCursor(LoadCursorW(nullptr, kHandCursor));
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            const auto label = reinterpret_cast<HWND>(lParam);
            const bool link = label == label3_ || label == label4_;
            // Every static label is drawn with a transparent background on the button-face brush;
            // that brush belongs to the system and is never deleted.
            SetTextColor(dc, link ? kNavy : GetSysColor(COLOR_WINDOWTEXT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SETFOCUS:
            // Focus given to the box itself is passed on to the button whenever the button exists.
            if (button1_) SetFocus(button1_);  // the one control that takes the focus
            return 0;
        case WM_CLOSE:
            Close();  // hidden, never destroyed: the same box is shown again next time
            return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void CreateForm2(HINSTANCE instance, HWND form1, ShellAndPower& shell) {
    // The old box is destroyed first, so there are never two of them at once.
    theForm2.reset();
    theForm2 = std::make_unique<TForm2>(instance, form1, shell);
}

// Uses the real shell for the box's links.
void CreateForm2(HINSTANCE instance, HWND form1) { CreateForm2(instance, form1, RealShellAndPower()); }

void DestroyForm2() { theForm2.reset(); }

// Null after DestroyForm2 as well.
TForm2* Form2() { return theForm2.get(); }

}  // namespace vorlisk
