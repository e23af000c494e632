#include "app/about_box.h"

#include <algorithm>
#include <utility>
#include <memory>

#include "app/commands.h"
#include "app/display_scale.h"
#include "app/system_colours.h"
#include "app/window_icons.h"
#include "build_settings.h"
#include "engine/settings/languages.h"

namespace vorlisk {
namespace {

constexpr wchar_t kClassName[] = L"TForm2";
constexpr wchar_t kCaption[] = L"关于";
constexpr int kClientWidth = 374;
constexpr int kClientHeight = 226;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;  // close box only
constexpr COLORREF kNavy = RGB(0, 0, 128);

enum : int { kLabel1 = 101, kLabel7, kLabel3, kLabel4, kButton1 };

struct ControlLayout {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    int x, y, width, height;
    FontKind font;
    DWORD style;
    const char* textKey;  // its text in the interface language; nullptr: the same in every language
    void (TForm2::*click)() = nullptr;
};

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kLinkLabel = kLabel | SS_NOTIFY;  // SS_NOTIFY: clicks and the hand cursor reach us

const ControlLayout kControls[] = {
    {kLabel1, L"STATIC", L"Vorlisk", 34, 32, 92, 16, FontKind::Title, kLabel, "Form2.Label1"},
    {kLabel7, L"STATIC", L"1.5.0.0┊（2019年3月10日版）", 34, 63, 156, 13, FontKind::Bold, kLabel, "Form2.Label7"},
    {kLabel3, L"STATIC", build::kSiteAddressText, 34, 94, 110, 13, FontKind::BoldLink, kLinkLabel, nullptr,
     &TForm2::Label3Click},
    {kLabel4, L"STATIC", L"最终用户许可协议", 34, 125, 96, 13, FontKind::BoldLink, kLinkLabel, "Form2.Label4",
     &TForm2::Label4Click},
    {kButton1, L"BUTTON", L"购买VPN服务", 33, 162, 126, 25, FontKind::Normal,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Form2.Button1", &TForm2::Button1Click},
};

std::unique_ptr<TForm2> theForm2;

// A label grows to its text where the system's fonts set it wider than designed, rather than clip it.
void WidenToText(HWND label, HFONT font, const ControlLayout& layout, const wchar_t* text, int dpi) {
    // Back to the designed width when the text is narrower again (after a change of language).
    if (const auto extent = TextSize(label, font, text))
        SetWindowPos(label, nullptr, 0, 0, std::max<int>(extent->cx, Scaled(layout.width, dpi)),
                     Scaled(layout.height, dpi), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsLabel(const ControlLayout& control) { return lstrcmpW(control.className, L"STATIC") == 0; }

}  // namespace

TForm2::TForm2(HINSTANCE instance, HWND owner, ShellAndPower& shell)
    : owner_(owner), shell_(shell), dpi_(DpiOfWindow(owner)), fonts_(dpi_) {
    const RECT frame = FrameAround({0, 0, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_)}, kStyle, false, 0, dpi_);
    const WindowClass windowClass{.name = kClassName,
                                  .style = 0,
                                  .icon = LoadIconW(instance, L"MAINICON"),
                                  .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
    // Owned by the main window: above it, no task-bar button of its own. Hidden until asked for.
    CreateOwnWindow(0, kStyle, kCaption, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                    frame.bottom - frame.top, owner, nullptr, windowClass);
    if (!Handle()) return;
    SetProgramIcons(Handle(), instance, dpi_);
    CreateControls(instance);
}

void TForm2::CreateControls(HINSTANCE instance) {
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(FontKind::Normal)), FALSE);
    for (const auto& control : kControls) {
        const Place place = Scaled(Place{control.x, control.y, control.width, control.height}, dpi_);
        HWND child = CreateWindowExW(0, control.className, control.text, control.style, place.x, place.y, place.width,
                                     place.height, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                     instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(control.font)), FALSE);
        if (IsLabel(control)) WidenToText(child, fonts_.Get(control.font), control, control.text, dpi_);
        if (control.id == kLabel3) label3_ = child;
        if (control.id == kLabel4) label4_ = child;
        if (control.id == kButton1) button1_ = child;
    }
}

void TForm2::ApplyLanguage() {
    const TextTable& texts = BuiltInTexts(InterfaceLanguage());
    SetWindowTextW(Handle(), texts.Get("Form2").c_str());
    for (const auto& control : kControls) {
        if (!control.textKey) continue;
        HWND child = GetDlgItem(Handle(), control.id);
        const std::wstring text = texts.Get(control.textKey);
        SetWindowTextW(child, text.c_str());
        if (IsLabel(control)) WidenToText(child, fonts_.Get(control.font), control, text.c_str(), dpi_);
    }
}

void TForm2::Rescale(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    const FontSet previous = std::exchange(fonts_, FontSet(dpi_));  // freed once the controls have the new ones
    const RECT frame = FrameAround({0, 0, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_)}, kStyle, false, 0, dpi_);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(FontKind::Normal)), FALSE);
    SetProgramIcons(Handle(), GetModuleHandleW(nullptr), dpi_);
    for (const auto& control : kControls) {
        HWND child = GetDlgItem(Handle(), control.id);
        const Place place = Scaled(Place{control.x, control.y, control.width, control.height}, dpi_);
        SetWindowPos(child, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(control.font)), FALSE);
    }
    ApplyLanguage();  // the labels widened to their texts in the new fonts
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool TForm2::Showing() const { return Handle() && IsWindowVisible(Handle()); }

void TForm2::CentreOverOwner() {
    RECT ownerRect{}, boxRect{};
    if (!GetWindowRect(owner_, &ownerRect) || !GetWindowRect(Handle(), &boxRect)) return;
    const int width = boxRect.right - boxRect.left;
    const int height = boxRect.bottom - boxRect.top;
    int x = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
    int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
    // Keep the box on the owner's screen, even when the owner hangs off its edge.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        if (x + width > work.right) x = work.right - width;
        if (y + height > work.bottom) y = work.bottom - height;
        if (x < work.left) x = work.left;
        if (y < work.top) y = work.top;
    }
    SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm2::ShowModal() {
    if (!Handle() || Showing()) return;
    Rescale(DpiOfWindow(owner_));  // made at start, at the dpi its owner had then
    ApplyLanguage();  // the language may have changed since the box was last shown
    CentreOverOwner();
    RunModal(owner_, button1_, [this] { return Showing(); }, [this] { Close(); });
}

void TForm2::Close() {
    EndModal(owner_);
    PostMessageW(Handle(), WM_NULL, 0, 0);  // wakes the modal loop to see the box hidden
}

void TForm2::Label3Click() { ShellOpenAsUser(shell_, build::kHomePageUrl); }

void TForm2::Button1Click() { ShellOpenAsUser(shell_, build::kVpnBenefitsUrl); }

void TForm2::Label4Click() { OpenBesideProgram(shell_, L"EULA.txt"); }

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Clicks only: STN_CLICKED and BN_CLICKED both carry code 0.
            if (HIWORD(wParam) == 0)
                for (const auto& control : kControls)
                    if (control.id == LOWORD(wParam) && control.click) (this->*control.click)();
            return 0;  // also swallows IDCANCEL from Escape: the box has no Cancel button
        case WM_SETCURSOR: {
            const auto over = reinterpret_cast<HWND>(wParam);
            if (over && (over == label3_ || over == label4_)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            const auto label = reinterpret_cast<HWND>(lParam);
            const bool link = label == label3_ || label == label4_;
            SetTextColor(dc, link ? Shown(kNavy, ColourRole::Link) : GetSysColor(COLOR_WINDOWTEXT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
        case WM_THEMECHANGED:
            if (ColoursMayHaveChanged(message, wParam)) InvalidateRect(Handle(), nullptr, TRUE);
            return Default(message, wParam, lParam);
        case WM_DPICHANGED: {
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            Rescale(LOWORD(wParam));
            SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETFOCUS:
            if (button1_) SetFocus(button1_);  // the one control that takes the focus
            return 0;
        case WM_CLOSE:
            Close();  // hidden, never destroyed: the same box is shown again next time
            return 0;
    }
    return Default(message, wParam, lParam);
}

void CreateForm2(HINSTANCE instance, HWND form1, ShellAndPower& shell) {
    theForm2.reset();
    theForm2 = std::make_unique<TForm2>(instance, form1, shell);
}

void CreateForm2(HINSTANCE instance, HWND form1) { CreateForm2(instance, form1, RealShellAndPower()); }

void DestroyForm2() { theForm2.reset(); }

TForm2* Form2() { return theForm2.get(); }

}  // namespace vorlisk
