#include "app/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/box_marks.h"
#include "app/display_scale.h"
#include "app/system_colours.h"
#include "app/restore_dialog.h"
#include "app/run_report.h"
#include "app/session_end.h"
#include "app/settings_ini.h"
#include "app/shell_links.h"
#include "app/window_icons.h"
#include "app/window_run.h"
#include "catalogue/language_captions.h"
#include "engine/model/start_decision.h"
#include "engine/run/run.h"
#include "engine/run/state.h"
#include "engine/settings/languages.h"
#include "engine/windows/base/system_facts.h"
#include "engine/windows/journal/machine_run.h"
#include "engine/windows/journal/restore_point_record.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/system/system_actions.h"

namespace vorlisk {

TForm1* Form1 = nullptr;

std::int32_t UndoMode = 0;

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
// The boxes' tooltips wrap at this width (at 96 dpi).
constexpr int kTipWidth = 360;
// The reader's word that new states are ready to be taken.
constexpr UINT kStatesReady = WM_APP + 15;
// Posted once the window shows: what a run ended during its restore point's request left is put back.
constexpr UINT kSettleFrequency = WM_APP + 16;
int IdOf(Command command) { return static_cast<int>(command); }

bool IsPushButton(HWND hwnd) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (lstrcmpiW(cls, WC_BUTTONW) != 0) return false;
    const LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsCheckBox(HWND hwnd) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return lstrcmpiW(cls, WC_BUTTONW) == 0 && (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

// Counts a click handler in progress, so that a close request waits for it to return.
class HandlerScope {
public:
    explicit HandlerScope(int& count) : count_(count) { ++count_; }
    ~HandlerScope() { --count_; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    int& count_;
};

}  // namespace

TForm1::TForm1(HINSTANCE instance, System& system)
    : system_(system) {
    // The language chosen before; Chinese when none was, or when the file says something else.
    SetInterfaceLanguage(InterfaceLanguageFromSetting(ReadOptionIn(SettingsPath(), kLanguageKey)));
    CreateMainMenu();
    // Made at the dpi of the monitor it opens on, the primary one where it is centred, so that it is
    // laid out once.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    dpi_ = DpiAt({screenWidth / 2, screenHeight / 2});
    fonts_ = FontSet(dpi_);
    const RECT frame = FrameAround({0, 0, Scaled(kForm1ClientWidth, dpi_), Scaled(kForm1ClientHeight, dpi_)}, kStyle,
                                   true, kExStyle, dpi_);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    CreateOwnWindow(kExStyle, kStyle, kForm1Caption, (screenWidth - width) / 2, (screenHeight - height) / 2, width,
                    height, nullptr, menu_);
    if (!Handle()) return;
    // The system's word on the window's dpi is the last, should it differ from the monitor's.
    if (const int own = DpiOfWindow(Handle()); own != dpi_) {
        dpi_ = own;
        fonts_ = FontSet(dpi_);
    }
    FitClientArea();

    SetProgramIcons(Handle(), instance, dpi_);
    tips_ = CreateToolTipWindow(Handle(), Scaled(kTipWidth, dpi_));
    CreateControls();
    ApplyLanguage();
    FormCreate();
    ACCEL f5{FVIRTKEY, VK_F5, static_cast<WORD>(IdOf(Command::RefreshState1))};
    accelerators_.reset(CreateAcceleratorTableW(&f5, 1));
    reader_ = std::make_unique<StateReader>(Handle(), kStatesReady);
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateMainMenu() {
    menu_ = CreateMenu();
    for (const MenuSpec& top : MainMenu1()) {
        HMENU popup = CreatePopupMenu();
        for (const MenuItemSpec& item : top.items) {
            if (item.command == Command::None)
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(popup, MF_STRING, IdOf(item.command), item.caption);
        }
        AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), top.caption);
    }
    AppendMenuW(menu_, MF_STRING, IdOf(kLanguage1.command), kLanguage1.caption);
}

void TForm1::ApplyLanguage() {
    const std::string_view language = InterfaceLanguage();
    const TextTable& texts = BuiltInTexts(language);
    SetWindowTextW(Handle(), texts.Get("Form1").c_str());
    for (const auto& [entry, hwnd] : created_) {
        const std::string name = ToUtf8(entry->name);
        // Label3 is the maker's web address, the same in every language.
        if (entry->command != Command::Label3 && entry->caption && *entry->caption)
            SetWindowTextW(hwnd, texts.Get(name).c_str());
        if (entry->hint) SetToolTipText(tips_, Handle(), hwnd, texts.Get(name + ".hint"));
    }

    const auto& tabs = CatalogueTabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        std::wstring caption = SheetCaptionIn(*tabs[i], kThisBuild, language);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(controls_.PageControl1, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    for (const Warning& warning : warnings_) ShowWarningText(warning);
    for (Box& box : boxes_) {
        if (!box.hwnd) continue;  // made in the language of the moment when its page is built
        SetWindowTextW(box.hwnd, BoxCaptionIn(*box.tweak, kThisBuild, language).c_str());
        SetToolTipText(tips_, Handle(), box.hwnd, BoxTip(*box.tweak));
        DescribeBox(box);
    }

    const auto& menus = MainMenu1();
    for (size_t i = 0; i < menus.size(); ++i) {
        const MenuSpec& top = menus[i];
        ModifyMenuW(menu_, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(GetSubMenu(menu_, static_cast<int>(i))),
                    texts.Get(ToUtf8(top.name)).c_str());
        for (const MenuItemSpec& item : top.items)
            if (item.command != Command::None) {
                // A greyed item (RefreshState1 during a run) stays greyed in the other language.
                const UINT greyed = GetMenuState(menu_, IdOf(item.command), MF_BYCOMMAND) & MF_GRAYED;
                ModifyMenuW(menu_, IdOf(item.command), MF_BYCOMMAND | MF_STRING | greyed, IdOf(item.command),
                            texts.Get(ToUtf8(item.name)).c_str());
            }
    }
    ModifyMenuW(menu_, IdOf(kLanguage1.command), MF_BYCOMMAND | MF_STRING, IdOf(kLanguage1.command),
                texts.Get(ToUtf8(kLanguage1.name)).c_str());
    DrawMenuBar(Handle());
}

void TForm1::ShowWarningText(const Warning& warning) {
    SetWindowTextW(warning.hwnd, LabelTextIn(*warning.label, kThisBuild, InterfaceLanguage()).c_str());
    const Place place = WarningPlace(warning);
    SetWindowPos(warning.hwnd, nullptr, 0, 0, place.width, place.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(GetParent(warning.hwnd), nullptr, TRUE);
}

Place TForm1::WarningPlace(const Warning& warning) {
    const WarningLabel& label = *warning.label;
    const std::string_view language = InterfaceLanguage();
    // Chinese keeps each build's designed width; another language gets room for its text.
    int width = Scaled(LabelWidth(label, kThisBuild), dpi_);
    if (language != kDefaultLanguage)
        width = std::max<int>(width, TextSize(warning.hwnd, fonts_.Get(FontKind::Normal), LabelTextIn(label, kThisBuild, language))
                                         .value_or(SIZE{})
                                         .cx);
    return {Scaled(label.x, dpi_), Scaled(label.y, dpi_), width, Scaled(label.height, dpi_)};
}

void TForm1::Language1Click() {
    FinishPages();
    const std::string_view next = InterfaceLanguage() == kDefaultLanguage ? std::string_view("en") : kDefaultLanguage;
    SetInterfaceLanguage(next);
    ApplyLanguage();
    try {
        WriteOptionIn(SettingsPath(), kLanguageKey, std::wstring(next.begin(), next.end()));
    } catch (const SettingsWriteError&) {
        // The switch holds for this session all the same; there is nothing the user must do.
    }
}

// A box's tooltip: the tweak's explanation, then its targets as last read, so that what a box
// changes shows before it is ticked.
std::wstring TForm1::BoxTip(const Tweak& tweak) const {
    std::wstring tip = ExplanationIn(tweak, InterfaceLanguage());
    for (const Box& box : boxes_)
        if (box.tweak == &tweak && !box.targets.empty())
            tip += L"\n\n" + TargetLines(box.targets, BuiltInTexts(InterfaceLanguage()));
    return tip;
}

void TForm1::CreateControls() {
    for (const ControlEntry& entry : Form1Controls()) {
        const int id = IdOf(entry.command);
        HWND parent = entry.parent ? controls_.*entry.parent : Handle();
        Container* parentBox = ContainerOf(parent);
        const COLORREF ground = parentBox ? parentBox->Background() : GetSysColor(COLOR_BTNFACE);
        const HFONT font = fonts_.Get(entry.font);
        const Place place = PlaceOf(entry, parent);
        HWND hwnd = nullptr;
        switch (entry.kind) {
        case ControlKind::Panel: {
            auto panel = std::make_unique<Container>(parent, id, place, kPanel1Colour);
            hwnd = panel->Handle();
            owned_.push_back(std::move(panel));
            break;
        }
        case ControlKind::Label:
            hwnd = CreateLabel(parent, id, entry.caption, place, font, entry.handCursor);
            break;
        case ControlKind::Button:
            hwnd = CreateButton(parent, id, entry.caption, place, font, entry.defaultButton);
            break;
        case ControlKind::Bevel:
            hwnd = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, place.x, place.y,
                                   place.width, place.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
            break;
        case ControlKind::PageControl:
            hwnd = CreateTabControl(parent, id, place, font, Scaled(kTabHeight, dpi_));
            break;
        case ControlKind::ProgressBar:
            hwnd = CreateProgressBar(parent, id, place);
            break;
        case ControlKind::Picture: {
            auto picture = std::make_unique<Picture>(
                parent, id, place, SIZE{entry.place.width, entry.place.height}, entry.picture, ground);
            hwnd = picture->Handle();
            owned_.push_back(std::move(picture));
            break;
        }
        }
        if (parentBox && entry.handCursor && entry.kind == ControlKind::Label) parentBox->SetHandCursor(hwnd);
        if (entry.hint) AddToolTip(tips_, Handle(), hwnd, entry.hint);
        if (entry.handle) controls_.*entry.handle = hwnd;
        created_.push_back({&entry, hwnd});
        if (entry.kind == ControlKind::PageControl) CreatePages(hwnd);
    }
    ApplyColours();
}

Container* TForm1::ContainerOf(HWND hwnd) const {
    for (const auto& window : owned_)
        if (window->Handle() == hwnd) return dynamic_cast<Container*>(window.get());
    return nullptr;
}

void TForm1::ApplyColours() {
    for (const auto& [entry, hwnd] : created_) {
        if (entry->kind == ControlKind::Panel)
            if (Container* panel = ContainerOf(hwnd)) panel->SetBackground(Shown(kPanel1Colour, ColourRole::Ground));
        if (entry->textColour != CLR_INVALID)
            if (Container* ground = ContainerOf(GetParent(hwnd)))
                ground->SetTextColour(hwnd, Shown(entry->textColour, entry->handCursor ? ColourRole::Link : ColourRole::Text));
    }
}

Place TForm1::PlaceOf(const ControlEntry& entry, HWND parent) {
    Place place = Scaled(entry.place, dpi_);
    if (entry.kind == ControlKind::Label && entry.place.width == 0) {  // as wide and high as its text
        const SIZE size = TextSize(parent, fonts_.Get(entry.font), entry.caption).value_or(SIZE{});
        place.width = size.cx;
        place.height = size.cy;
    }
    return place;
}

void TForm1::FitClientArea() {
    RECT client, window;
    GetClientRect(Handle(), &client);
    GetWindowRect(Handle(), &window);
    // A menu bar that wraps takes more: the window grows around the client area, keeping its centre.
    const int dw = Scaled(kForm1ClientWidth, dpi_) - client.right, dh = Scaled(kForm1ClientHeight, dpi_) - client.bottom;
    if (dw != 0 || dh != 0)
        SetWindowPos(Handle(), nullptr, window.left - dw / 2, window.top - dh / 2, window.right - window.left + dw,
                     window.bottom - window.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Rescale(int dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    // The old fonts go once every control has the new ones.
    const FontSet previous = std::exchange(fonts_, FontSet(dpi_));
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea();
    SetProgramIcons(Handle(), GetModuleHandleW(nullptr), dpi_);
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, Scaled(kTipWidth, dpi_));

    const auto place = [](HWND hwnd, Place p) {
        SetWindowPos(hwnd, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const auto setFont = [](HWND hwnd, HFONT font) { SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); };
    for (const auto& [entry, hwnd] : created_) {
        const ControlKind kind = entry->kind;
        if (kind == ControlKind::Label || kind == ControlKind::Button || kind == ControlKind::PageControl)
            setFont(hwnd, fonts_.Get(entry->font));
        if (kind == ControlKind::PageControl)
            SendMessageW(hwnd, TCM_SETITEMSIZE, 0, MAKELPARAM(0, Scaled(kTabHeight, dpi_)));
        place(hwnd, PlaceOf(*entry, GetParent(hwnd)));
    }
    sheetPlace_ = SheetPlace();
    for (HWND sheet : sheets_) place(sheet, sheetPlace_);
    // Each page's boxes where they stand at the new dpi, scrolled as far in proportion as before.
    const auto scrolled = [this](HWND scrollBox) {
        for (const ScrollBox* box : scrollBoxes_)
            if (box->Handle() == scrollBox) return box->Position();
        return 0;
    };
    for (ScrollBox* box : scrollBoxes_) {
        box->Rescale(dpi_);
        place(box->Handle(), Scaled(Place{kScrollBox.x, kScrollBox.y, kScrollBox.width, kScrollBox.height}, dpi_));
    }
    for (const Warning& warning : warnings_) {
        setFont(warning.hwnd, fonts_.Get(FontKind::Normal));
        Place p = WarningPlace(warning);
        p.y -= scrolled(GetParent(warning.hwnd));
        place(warning.hwnd, p);
    }
    for (const Box& box : boxes_) {
        if (!box.hwnd) continue;
        setFont(box.hwnd, fonts_.Get(FontKind::Normal));
        Place p = BoxPlace(*box.tweak);
        p.y -= scrolled(GetParent(box.hwnd));
        place(box.hwnd, p);
    }
    for (ScrollBox* box : scrollBoxes_) box->UpdateRange();
    RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

void TForm1::Show(int showCommand) {
    ShowWindow(Handle(), showCommand);
    UpdateWindow(Handle());
    SetFocus(focus_);
    // Painted first: the other pages follow from the timer, whose messages come only when no input,
    // paint or other message waits, and with its first slice the states from the reader's thread.
    SetTimer(Handle(), kBuildTimer, USER_TIMER_MINIMUM, nullptr);
    PostMessageW(Handle(), kSettleFrequency, 0, 0);
}

void TForm1::AskFirstStates() {
    if (firstStatesAsked_) return;
    firstStatesAsked_ = true;
    RefreshStates();
}

// ---- Events ----

void TForm1::FormCreate() {
    if (MustRefuseStart(kThisBuild, Is64BitOs())) {
        // The 32-bit build would change the 32-bit view of the registry only.
        MessageBoxW(nullptr, kRun64BitVersionMessage, nullptr, MB_OK | MB_ICONERROR | MB_TOPMOST);
        ExitProcess(0);
    }
    LoadSelection();
    // The first page before the window shows, with its saved ticks; the others once it has.
    while (pagesBuilt_ == 0 && BuildNextPiece()) {
    }
    // Given the focus by Show: set on the hidden window, it would activate that window once more.
    focus_ = controls_.Button2;
}

void TForm1::Button2Click() {
    FinishPages();  // a run reads and marks every box
    HWND apply = controls_.Button2, undo = controls_.Button4, bar = controls_.ProgressBar1;
    if (!AnyBoxChecked()) {
        MessageBoxW(nullptr, L"No options selected.", kApplicationTitle,
                    MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        UndoMode = 0;
        return;
    }
    // The Undo button's flag becomes the run's mode here, once.
    const RunMode mode = UndoMode != 0 ? RunMode::Undo : RunMode::Apply;
    // One run at a time, journalled; a refusal has been told, and nothing was changed.
    std::unique_ptr<WindowRun> journalled =
        WindowRun::Begin(Handle(), mode, [this](const Tweak& t) { return IsTicked(t); });
    if (!journalled) return ReturnToIdle();
    EnableWindow(apply, FALSE);
    EnableWindow(undo, FALSE);
    SetRefreshEnabled(false);
    std::optional<std::vector<TweakOutcome>> outcomes;
    try {
        SaveSelection();
        MachineRun run;
        run.tweaks = TweaksInRunOrder();
        run.mode = mode;
        run.observer.isTicked = [this](const Tweak& tweak) { return IsTicked(tweak); };
        run.wantsRestorePoint = [] {
            return MessageBoxW(nullptr, L"Do you want to create a system restore point?", kApplicationTitle,
                               MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST) == IDYES;
        };
        run.continueWithoutPoint = [] {
            return MessageBoxW(nullptr, kRestorePointFailedQuestion, kApplicationTitle,
                               MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST) == IDYES;
        };
        run.working = [bar] { SetMarquee(bar, true); };
        // The restore point's request may take tens of seconds, and the journal and the read-back a
        // moment: the window answers meanwhile, its buttons still disabled; a close waits for the run.
        run.pumped = RunReadsWhilePumping;
        outcomes = RunOnMachine(run, journalled->Session(), system_);
    } catch (...) {
        // The error box follows; the window must not stay half-disabled until a restart.
        ReturnToIdle();
        throw;
    }
    if (!outcomes) return ReturnToIdle();  // no restore point, and the user chose to stop: nothing was changed
    ReturnToIdle();
    const RunEnd end = journalled->End();
    journalled.reset();  // a new run may start while the question is open
    const FinalQuestion question = ComposeFinalQuestion(*outcomes, kThisBuild, InterfaceLanguage(), end);
    if (MessageBoxW(nullptr, question.text.c_str(), kApplicationTitle, question.flags) == IDYES)
        RealShellAndPower().Exit(kRebootLettingProgramsSave);
}

void TForm1::Button4Click() {
    UndoMode = -1;
    Button2Click();
}

void TForm1::Exit1Click() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

void TForm1::ReturnToIdle() {
    UndoMode = 0;
    SetMarquee(controls_.ProgressBar1, false);
    EnableWindow(controls_.Button2, TRUE);
    EnableWindow(controls_.Button4, TRUE);
    // Whatever the run did or failed to do, the marks show what holds now.
    SetRefreshEnabled(true);
    RefreshStates();
}

bool TForm1::IsTicked(const Tweak& tweak) const {
    for (const Box& box : boxes_)
        if (box.tweak == &tweak) return Ticked(box);
    return false;
}

bool TForm1::Ticked(const Box& box) {
    return box.hwnd ? SendMessageW(box.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED : box.tickedAtStart;
}

// ---- States ----

UINT MenuStateMessage() {
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.MenuState");
    return message;
}

void TForm1::RefreshState1Click() {
    // Greyed during a run, whose end reads the states anyway; F5 then does nothing either.
    if (GetMenuState(menu_, IdOf(Command::RefreshState1), MF_BYCOMMAND) & MF_GRAYED) return;
    RefreshStates();
}

void TForm1::RestoreRun1Click() {
    if (GetMenuState(menu_, IdOf(Command::RestoreRun1), MF_BYCOMMAND) & MF_GRAYED) return;
    FinishPages();
    // A restore is a run: no reading while it changes the machine.
    if (reader_) reader_->Hold();
    const bool restored = RestoreRunFromWindow(Handle());
    if (reader_) reader_->Release();
    if (restored) RefreshStates();
}

void TForm1::RefreshStates() {
    if (reader_) reader_->Request();
}

void TForm1::SetRefreshEnabled(bool enabled) {
    if (reader_) enabled ? reader_->Release() : reader_->Hold();
    EnableMenuItem(menu_, IdOf(Command::RefreshState1), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    // A restore is a run of its own: not during another.
    EnableMenuItem(menu_, IdOf(Command::RestoreRun1), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// ---- Saved selection ----

void TForm1::SaveSelection() {
    // All boxes at once: a file with a UTF-8 mark is then rewritten once, not once per box.
    std::vector<std::pair<std::wstring, bool>> states;
    states.reserve(boxes_.size());
    for (const Box& box : boxes_) states.emplace_back(box.tweak->Control, Ticked(box));
    WriteSettingsIn(SettingsPath(), states);
}

void TForm1::LoadSelection() {
    // All boxes at once: the file's key names (or a UTF-8 file's text) are read once, not once per box.
    std::vector<std::wstring> keys;
    keys.reserve(boxes_.size());
    for (const Box& box : boxes_) keys.push_back(box.tweak->Control);
    const std::vector<std::optional<bool>> states = ReadSettingsIn(SettingsPath(), keys);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (!states[i]) continue;
        boxes_[i].tickedAtStart = *states[i];
        if (boxes_[i].hwnd) SendMessageW(boxes_[i].hwnd, BM_SETCHECK, *states[i] ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool TForm1::AnyBoxChecked() const {
    return std::any_of(boxes_.begin(), boxes_.end(), Ticked);
}

// ---- Messages ----

void TForm1::OnCommand(int id) { HandleForm1Click(static_cast<Command>(id), *this, Handle()); }

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MenuStateMessage()) return GetMenuState(menu_, static_cast<UINT>(wParam), MF_BYCOMMAND);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case kStatesReady:
        TakeStates();
        return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
        if (ColoursMayHaveChanged(message, wParam)) {
            ApplyColours();
            // The common controls hear of the system's colours from their top-level window.
            if (message == WM_SYSCOLORCHANGE)
                for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                    SendMessageW(child, message, wParam, lParam);
            RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
        return Default(message, wParam, lParam);
    case WM_DPICHANGED:
        // The dpi the message carries: the window's own may not have followed yet (under Wine it never does).
        Rescale(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETDPISCALEDSIZE: {
        // The client area keeps its proportion: exactly the layout at the new dpi, with the frame at that dpi.
        const int dpi = static_cast<int>(wParam);
        const RECT frame = FrameAround({0, 0, Scaled(kForm1ClientWidth, dpi), Scaled(kForm1ClientHeight, dpi)}, kStyle,
                                       true, kExStyle, dpi);
        *reinterpret_cast<SIZE*>(lParam) = {frame.right - frame.left, frame.bottom - frame.top};
        return TRUE;
    }
    case kSettleFrequency: {
        const JournalFolderResult folder = OpenJournalFolder();
        TellMovedAside(folder);
        SettleFrequencyRecordAtStart(folder);
        return 0;
    }
    case WM_TIMER:
        if (wParam != kBuildTimer) break;
        BuildSlice();
        return 0;
    case WM_COMMAND:
        // Clicks only (BN_CLICKED, STN_CLICKED and menu items all carry code 0), and accelerators.
        if (HIWORD(wParam) == 0 || (HIWORD(wParam) == 1 && lParam == 0)) {
            {
                // The error box is shown while the handler still counts, so that a close request
                // made meanwhile waits for it too.
                HandlerScope scope(handlersRunning_);
                try {
                    OnCommand(LOWORD(wParam));
                } catch (const std::exception& error) {
                    ShowErrorBox(FromUtf8(error.what()));
                }
            }
            if (closeRequested_ && handlersRunning_ == 0) {
                closeRequested_ = false;
                DestroyWindow(Handle());
            }
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == controls_.PageControl1 && header->code == TCN_SELCHANGE)
            ShowPage(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    case WM_CLOSE:
        // A run goes on to its end; the program ends when its handler has returned.
        if (handlersRunning_ > 0) {
            closeRequested_ = true;
            ShowWindow(Handle(), SW_HIDE);
        } else {
            DestroyWindow(Handle());
        }
        return 0;
    case WM_QUERYENDSESSION:
        // A run half done would leave the machine half changed: the session waits for its end.
        return SessionEndHeld() ? FALSE : TRUE;
    case WM_DESTROY:
        ClearDescriptions();  // the boxes are still there
        reader_.reset();  // stops at its next tweak; nothing is posted to this window after
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(Handle(), focus)) focus_ = focus;
        } else if (focus_ && IsWindowEnabled(focus_) && IsWindowVisible(focus_)) {
            SetFocus(focus_);
        }
        return 0;
    case WM_SETFOCUS:
        if (focus_ && IsWindowEnabled(focus_)) SetFocus(focus_);
        return 0;
    }
    return Default(message, wParam, lParam);
}

// ---- Keyboard ----

std::vector<HWND> TForm1::FocusOrder() const {
    std::vector<HWND> order{controls_.Button1, controls_.Button5, controls_.Button2, controls_.PageControl1};
    for (const Box& box : boxes_) order.push_back(box.hwnd);
    order.push_back(controls_.Button4);
    std::erase_if(order, [](HWND hwnd) { return !hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd); });
    return order;
}

void TForm1::MoveFocus(bool forward, bool withinParent) {
    std::vector<HWND> order = FocusOrder();
    HWND focus = GetFocus();
    if (withinParent) std::erase_if(order, [focus](HWND hwnd) { return GetParent(hwnd) != GetParent(focus); });
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), focus);
    size_t next = 0;
    if (at == order.end())
        next = forward ? 0 : order.size() - 1;
    else {
        const size_t index = static_cast<size_t>(at - order.begin());
        next = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
    }
    SetFocus(order[next]);
    focus_ = order[next];
}

bool TForm1::PreTranslate(const MSG& msg) {
    if (!Handle() || (msg.hwnd != Handle() && !IsChild(Handle(), msg.hwnd))) return false;
    if (accelerators_ && TranslateAcceleratorW(Handle(), accelerators_.get(), const_cast<MSG*>(&msg))) return true;
    // With no control focused (a disabled Apply button loses it during a run), keys reach the window
    // as system keys; without Alt held they are the same keys.
    const bool unfocusedKey =
        msg.message == WM_SYSKEYDOWN && !GetFocus() && (HIWORD(msg.lParam) & KF_ALTDOWN) == 0;
    if (msg.message != WM_KEYDOWN && !unfocusedKey) return false;
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
    case VK_TAB:
        if (control) return false;
        MoveFocus(!shift, false);
        return true;
    case VK_RETURN: {
        HWND focus = GetFocus();
        HWND target = focus && IsPushButton(focus) ? focus : controls_.Button2;
        if (IsWindowEnabled(target)) SendMessageW(target, BM_CLICK, 0, 0);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        HWND focus = GetFocus();
        if (!focus || !(IsPushButton(focus) || IsCheckBox(focus))) return false;
        MoveFocus(msg.wParam == VK_RIGHT || msg.wParam == VK_DOWN, true);
        return true;
    }
    }
    return false;
}

}  // namespace vorlisk
