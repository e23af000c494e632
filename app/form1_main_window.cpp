/*
 * Builds and runs the main window. The constructor reads the saved language and makes the menu,
 * then sizes and centres the window so its client area matches the layout. It then creates the
 * controls from Form1Controls and the pages and check boxes from the catalogue, sets the texts
 * through ApplyLanguage, and runs FormCreate. Every control, sheet, box and menu item is recorded
 * in controls_ by name and number, and commands are dispatched by looking the number up there.
 * Apply and Undo both run through Button2Click. handlersRunning_ and closeRequested_ defer a close
 * until the click handler in progress returns, and PreTranslate drives keyboard movement over
 * FocusOrder.
 */
#include "app/form1_main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app/click_handlers.h"
#include "app/form1_layout.h"
#include "engine/windows/pumped_work.h"
#include "engine/windows/restore_point.h"
#include "engine/windows/system_actions.h"
#include "app/run_report.h"
#include "app/selection_settings.h"
#include "catalogue/language_captions.h"
#include "engine/run.h"
#include "engine/state.h"
#include "engine/start_decision.h"
#include "engine/texts.h"

namespace vorlisk {

// Cleared by the destructor only while it still points at that window.
TForm1* Form1 = nullptr;

// Button4Click sets it to -1 before calling Button2Click; ReturnToIdle and the empty-selection
// path put it back to 0.
std::int32_t UndoMode = 0;

namespace {

// Without WS_THICKFRAME or WS_MAXIMIZEBOX the window cannot be resized, so the fixed layout always
// fits.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
// Number ranges: controls from 100 in table order, sheets and scroll boxes at 300 and 400 plus the
// page index, every warning label at 500, menu items from 1000, and boxes at 2000 plus BoxNumber.
// OnCommand takes the first controls_ entry with a number, so ranges that overlap would shadow
// each other.
constexpr int kFirstControlId = 100;
constexpr int kFirstSheetId = 300;
constexpr int kFirstScrollBoxId = 400;
constexpr int kLabel1Id = 500;
constexpr int kFirstMenuId = 1000;
constexpr int kFirstBoxId = 2000;

// Case-insensitive class match against "Button"; check boxes and other button styles are excluded
// by the BS_TYPEMASK test, so Enter never clicks them.
bool IsPushButton(HWND hwnd) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (lstrcmpiW(cls, WC_BUTTONW) != 0) return false;
    const LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Only BS_AUTOCHECKBOX counts, the style the arrow-key movement treats as a box.
bool IsCheckBox(HWND hwnd) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return lstrcmpiW(cls, WC_BUTTONW) == 0 && (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

// Measures with the given font selected in the window's DC, restoring the old font before
// releasing the DC.
SIZE TextSize(HWND hwnd, HFONT font, const wchar_t* text) {
    SIZE size{};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size;
}

// Counts a click handler in progress, so that a close request waits for it to return.
class HandlerScope {
public:
    // Increments on construction and decrements on destruction, so the count drops even when the
    // handler throws; copying is deleted so it never drops twice.
    explicit HandlerScope(int& count) : count_(count) { ++count_; }
    ~HandlerScope() { --count_; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    int& count_;
};

}  // namespace

// The language is set before anything is created; the menu is created before the window because it
// is passed to CreateOwnWindow and counted by AdjustWindowRectEx.
TForm1::TForm1(HINSTANCE instance, System& system)
    : system_(system),
      font_(MakeFont(L"Tahoma", -11)),
      bold_(MakeFont(L"Tahoma", -11, true)),
      header_(MakeFont(L"Tahoma", -19)),
      link_(MakeFont(L"Tahoma", -11, false, true)) {
    // The language chosen before; Chinese when none was, or when the file says something else.
    SetInterfaceLanguage(InterfaceLanguageFromSetting(ReadOptionIn(SettingsPath(), kLanguageKey)));
    CreateMainMenu();
    RECT frame{0, 0, kForm1ClientWidth, kForm1ClientHeight};
    // Grows the wanted client rectangle by the frame and a one-line menu bar, then centres the
    // result on the primary screen.
    AdjustWindowRectEx(&frame, kStyle, TRUE, kExStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    CreateOwnWindow(kExStyle, kStyle, kForm1Caption, x, y, width, height, nullptr, menu_);
    // If creation failed, nothing else is built; every later step needs the handle.
    if (!Handle()) return;

    // The client area is what the layout is drawn for, whatever the frame and menu bar take.
    RECT client;
    GetClientRect(Handle(), &client);
    // The estimate can miss, for instance if the menu bar wraps. If the client comes out 751 by
    // 553, dh is 20: the window grows 20 pixels and moves up 10 to stay centred.
    const int dw = kForm1ClientWidth - client.right, dh = kForm1ClientHeight - client.bottom;
    if (dw != 0 || dh != 0)
        SetWindowPos(Handle(), nullptr, x - dw / 2, y - dh / 2, width + dw, height + dh, SWP_NOZORDER | SWP_NOACTIVATE);

    SendMessageW(Handle(), WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                     GetSystemMetrics(SM_CYICON), LR_SHARED)));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                     LR_SHARED)));
    // Created before CreateControls, which registers hints with it.
    tips_ = CreateToolTipWindow(Handle(), 360);
    // Texts are applied after all controls and boxes exist, and FormCreate runs last because it
    // loads ticks into the boxes.
    CreateControls();
    ApplyLanguage();
    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

// A value outside FontKind falls back to the normal font.
HFONT TForm1::FontOf(int kind) const {
    switch (static_cast<FontKind>(kind)) {
    case FontKind::Normal: return font_.Get();
    case FontKind::Bold: return bold_.Get();
    case FontKind::Header: return header_.Get();
    case FontKind::Link: return link_.Get();
    }
    return font_.Get();
}

// No duplicate check: Control and OnCommand both take the first match.
void TForm1::Add(std::wstring name, HWND hwnd, int id) { controls_.push_back({std::move(name), hwnd, id}); }

// Linear search by name over every recorded control, sheet, box and menu item.
HWND TForm1::Control(std::wstring_view name) const {
    for (const Named& c : controls_)
        if (c.name == name) return c.hwnd;
    return nullptr;
}

void TForm1::CreateMainMenu() {
    menu_ = CreateMenu();
    int id = kFirstMenuId;
    for (const MenuSpec& top : MainMenu1()) {
        HMENU popup = CreatePopupMenu();
        for (const MenuItemSpec& item : top.items) {
            if (std::wstring_view(item.caption) == L"-")
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(id), item.caption);
            // Separators are recorded too and consume a number, so the numbering matches
            // MainMenu1's positions.
            Add(item.name, nullptr, id++);
        }
        AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), top.caption);
        // Headings are recorded with number 0 only so that their names are known; they never reach
        // the command dispatch.
        Add(top.name, nullptr, 0);
    }
    // A command on the bar itself, after Help: one click speaks the other language.
    AppendMenuW(menu_, MF_STRING, kLanguage1CommandId, L"English");
    Add(L"Language1", nullptr, kLanguage1CommandId);
}

// Texts are looked up by the component name in UTF-8, and hints by that name plus ".hint". Tabs,
// warning labels, boxes and menus are updated in place rather than recreated, so ticks and focus
// survive.
void TForm1::ApplyLanguage() {
    const std::string_view language = InterfaceLanguage();
    const TextTable& texts = BuiltInTexts(language);
    SetWindowTextW(Handle(), texts.Get("Form1").c_str());
    for (const ControlEntry& entry : Form1Controls()) {
        const std::string name = ToUtf8(entry.name);
        // Label3 is the maker's web address, the same in every language.
        if (name != "Label3" && entry.caption && *entry.caption)
            SetWindowTextW(Control(entry.name), texts.Get(name).c_str());
        // Only entries with a non-empty caption are retitled above, so panels, bevels, pictures,
        // the tab control and the progress bar keep theirs.
        if (entry.hint) SetToolTipText(tips_, Handle(), Control(entry.name), texts.Get(name + ".hint"));
    }

    HWND pageControl = Control(L"PageControl1");
    const auto& tabs = CatalogueTabs();
    // Tab i matches catalogue tab i because CreatePages inserted them in the same order; caption
    // must outlive the message, since pszText points into it.
    for (size_t i = 0; i < tabs.size(); ++i) {
        std::wstring caption = SheetCaptionIn(*tabs[i], kThisBuild, language);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(pageControl, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
        if (!tabs[i]->label) continue;
        const WarningLabel& label = *tabs[i]->label;
        HWND hwnd = Control(label.name);
        const std::wstring text = LabelTextIn(label, kThisBuild, language);
        SetWindowTextW(hwnd, text.c_str());
        // Chinese keeps each build's designed width; another language gets room for its text.
        int width = LabelWidth(label, kThisBuild);
        // Outside the default language the label never shrinks below its designed width: designed
        // 300 and measured 420 gives 420.
        if (language != kDefaultLanguage) width = std::max<int>(width, TextSize(hwnd, font_.Get(), text.c_str()).cx);
        SetWindowPos(hwnd, nullptr, 0, 0, width, label.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The parent is repainted so that text left over from a wider old label disappears.
        InvalidateRect(GetParent(hwnd), nullptr, TRUE);
    }
    for (const Box& box : boxes_) {
        SetWindowTextW(box.hwnd, BoxCaptionIn(*box.tweak, kThisBuild, language).c_str());
        SetToolTipText(tips_, Handle(), box.hwnd, BoxTip(*box.tweak));
    }

    const auto& menus = MainMenu1();
    for (size_t i = 0; i < menus.size(); ++i) {
        const MenuSpec& top = menus[i];
        // MF_POPUP needs the existing submenu handle again, or the heading would lose its popup.
        ModifyMenuW(menu_, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(GetSubMenu(menu_, static_cast<int>(i))),
                    texts.Get(ToUtf8(top.name)).c_str());
        for (const MenuItemSpec& item : top.items) {
            if (std::wstring_view(item.caption) == L"-") continue;
            // Finds the item's command number by name, since MF_BYCOMMAND addresses it by number.
            for (const Named& c : controls_)
                if (c.name == item.name)
                    ModifyMenuW(menu_, static_cast<UINT>(c.id), MF_BYCOMMAND | MF_STRING, static_cast<UINT_PTR>(c.id),
                                texts.Get(ToUtf8(item.name)).c_str());
        }
    }
    // Language1 has no popup, so it is renamed by its fixed command number; DrawMenuBar then
    // repaints the changed bar.
    for (const Named& c : controls_)
        if (c.name == L"Language1")
            ModifyMenuW(menu_, static_cast<UINT>(c.id), MF_BYCOMMAND | MF_STRING, static_cast<UINT_PTR>(c.id),
                        texts.Get("Language1").c_str());
    DrawMenuBar(Handle());
}

void TForm1::SwitchLanguage() {
    // Toggles between the default language and English; any other current language goes back to
    // the default.
    const std::string_view next = InterfaceLanguage() == kDefaultLanguage ? std::string_view("en") : kDefaultLanguage;
    SetInterfaceLanguage(next);
    ApplyLanguage();
    // The language is applied before the write, so a failed write still leaves it switched; only
    // SettingsWriteError is caught, and other errors reach HandleMessage's error box.
    try {
        WriteOptionIn(SettingsPath(), kLanguageKey, std::wstring(next.begin(), next.end()));
    } catch (const SettingsWriteError&) {
        // The switch holds for this session all the same; there is nothing the user must do.
    }
}

// A box's tooltip: the tweak's explanation. The targets it reads go below it, here.
std::wstring TForm1::BoxTip(const Tweak& tweak) const { return ExplanationIn(tweak, InterfaceLanguage()); }

void TForm1::CreateControls() {
    int id = kFirstControlId;
    for (const ControlEntry& entry : Form1Controls()) {
        // A null parent means the window itself; otherwise the parent must already be in
        // controls_, or Control returns nullptr.
        HWND parent = entry.parent ? Control(entry.parent) : Handle();
        Container* parentBox = nullptr;
        // Only owned windows that are Containers yield a parentBox; dynamic_cast gives null for a
        // Picture.
        for (const auto& window : owned_)
            if (window->Handle() == parent) parentBox = dynamic_cast<Container*>(window.get());
        // The picture is given its parent's background: the panel colour inside Panel1, the button
        // face colour on the window.
        const COLORREF ground = parentBox ? parentBox->Background() : GetSysColor(COLOR_BTNFACE);
        const HFONT font = FontOf(static_cast<int>(entry.font));
        Place place = entry.place;
        HWND hwnd = nullptr;
        switch (entry.kind) {
        case ControlKind::Panel: {
            auto panel = std::make_unique<Container>(parent, id, place, kPanel1Colour);
            hwnd = panel->Handle();
            owned_.push_back(std::move(panel));
            break;
        }
        case ControlKind::Label:
            // A label with zero width is measured in its own font on its parent's DC, taking both
            // width and height.
            if (place.width == 0) {
                const SIZE size = TextSize(parent, font, entry.caption);
                place.width = size.cx;
                place.height = size.cy;
            }
            hwnd = CreateLabel(parent, id, entry.caption, place, font, entry.handCursor);
            break;
        case ControlKind::Button:
            hwnd = CreateButton(parent, id, entry.caption, place, font, entry.defaultButton);
            break;
        case ControlKind::Bevel:
            // An etched horizontal static draws the two-pixel rule under the panel.
            hwnd = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, place.x, place.y,
                                   place.width, place.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
            break;
        case ControlKind::PageControl:
            hwnd = CreateTabControl(parent, id, place, font, kTabHeight);
            break;
        case ControlKind::ProgressBar:
            hwnd = CreateProgressBar(parent, id, place);
            break;
        case ControlKind::Picture: {
            auto picture = std::make_unique<Picture>(parent, id, place, entry.pngResource, ground);
            hwnd = picture->Handle();
            owned_.push_back(std::move(picture));
            break;
        }
        }
        // Text colour and hand cursor are applied only under a container, as with Label2 and
        // Label3 on Panel1.
        if (parentBox && entry.textColour != CLR_INVALID) parentBox->SetTextColour(hwnd, entry.textColour);
        if (parentBox && entry.handCursor && entry.kind == ControlKind::Label) parentBox->SetHandCursor(hwnd);
        if (entry.hint) AddToolTip(tips_, Handle(), hwnd, entry.hint);
        Add(entry.name, hwnd, id++);
        // Pages are built right after the tab control exists; they use their own number ranges, so
        // the controls after it keep their numbers.
        if (entry.kind == ControlKind::PageControl) CreatePages(hwnd);
    }
}

// Tabs are inserted before any sheet, so TCM_ADJUSTRECT can give the display area below them;
// every sheet gets that same area. Each sheet holds one scroll box, an optional warning label and
// a check box per tweak, ticked by the catalogue default until LoadSelection overrides it.
void TForm1::CreatePages(HWND pageControl) {
    const auto& tabs = CatalogueTabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        std::wstring caption = SheetCaption(*tabs[i], kThisBuild);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(pageControl, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT area;
    GetClientRect(pageControl, &area);
    // FALSE converts the control's rectangle into its display area.
    SendMessageW(pageControl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    const Place sheetPlace{area.left, area.top, area.right - area.left, area.bottom - area.top};

    for (size_t i = 0; i < tabs.size(); ++i) {
        const CatalogueTab& tab = *tabs[i];
        const int page = static_cast<int>(i);
        auto sheet = std::make_unique<Container>(pageControl, kFirstSheetId + page, sheetPlace,
                                                 GetSysColor(COLOR_BTNFACE));
        // Only the first sheet starts visible; ShowPage manages them from then on.
        ShowWindow(sheet->Handle(), i == 0 ? SW_SHOW : SW_HIDE);
        sheets_.push_back(sheet->Handle());
        Add(tab.sheet, sheet->Handle(), kFirstSheetId + page);

        auto box = std::make_unique<ScrollBox>(
            sheet->Handle(), kFirstScrollBoxId + page,
            Place{kScrollBox.x, kScrollBox.y, kScrollBox.width, kScrollBox.height});
        Add(tab.scrollBox, box->Handle(), kFirstScrollBoxId + page);
        if (tab.label) {
            const WarningLabel& label = *tab.label;
            // All warning labels share kLabel1Id; they are found by name, never by number.
            HWND hwnd = CreateLabel(box->Handle(), kLabel1Id, LabelText(label, kThisBuild),
                                    Place{label.x, label.y, LabelWidth(label, kThisBuild), label.height}, font_.Get(),
                                    false);
            box->SetTextColour(hwnd, label.colour);
            Add(label.name, hwnd, kLabel1Id);
        }
        for (const Tweak& tweak : tab.tweaks) {
            const int id = kFirstBoxId + BoxNumber(tweak);
            HWND hwnd = CreateCheckBox(box->Handle(), id, BoxCaption(tweak, kThisBuild),
                                       Place{kBoxX, tweak.Layout.y, tweak.Layout.width, kBoxHeight}, font_.Get(),
                                       tweak.DefaultChecked);
            AddToolTip(tips_, Handle(), hwnd, BoxTip(tweak));
            boxes_.push_back({&tweak, hwnd});
            Add(tweak.Control, hwnd, id);
        }
        // Called after all boxes exist, so the scroll range covers the lowest box.
        box->UpdateRange();
        // Moving the unique_ptrs keeps the windows alive; the handles already recorded stay valid.
        owned_.push_back(std::move(sheet));
        owned_.push_back(std::move(box));
    }
}

void TForm1::ShowPage(int index) {
    HWND pageControl = Control(L"PageControl1");
    // The selection is set only when it differs: after TCN_SELCHANGE it already matches and only
    // the sheets change.
    if (SendMessageW(pageControl, TCM_GETCURSEL, 0, 0) != index) SendMessageW(pageControl, TCM_SETCURSEL, index, 0);
    for (size_t i = 0; i < sheets_.size(); ++i)
        ShowWindow(sheets_[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

void TForm1::Show(int showCommand) {
    ShowWindow(Handle(), showCommand);
    UpdateWindow(Handle());
    // focus_ was set by FormCreate, so Button2 gets the focus once the window is shown.
    SetFocus(focus_);
}

// ---- Events ----

void TForm1::FormCreate() {
    // ExitProcess ends the program inside the constructor, before the window is ever shown.
    if (MustRefuseStart(kThisBuild, Is64BitSystem())) {
        // The 32-bit build would change the 32-bit view of the registry only.
        MessageBoxW(nullptr, kRun64BitVersionMessage, nullptr, MB_OK | MB_ICONERROR | MB_TOPMOST);
        ExitProcess(0);
    }
    ShowPage(0);
    // Saved ticks override the catalogue defaults; boxes the file does not mention keep theirs.
    LoadSelection();
    // Given the focus by Show: set on the hidden window, it would activate that window once more.
    focus_ = Control(L"Button2");
}

// Disables both buttons, saves the ticks and runs the ticked tweaks, optionally inside a restore
// point. It then verifies the run and asks the final question. Every exit path after the buttons
// are disabled goes through ReturnToIdle.
void TForm1::Button2Click() {
    HWND apply = Control(L"Button2"), undo = Control(L"Button4"), bar = Control(L"ProgressBar1");
    if (!AnyBoxChecked()) {
        MessageBoxW(nullptr, L"No options selected.", kApplicationTitle,
                    MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        // Cleared so that an Undo click with nothing ticked does not make the next Apply an undo.
        UndoMode = 0;
        return;
    }
    EnableWindow(apply, FALSE);
    EnableWindow(undo, FALSE);
    std::vector<TweakOutcome> outcomes;
    try {
        // Saved before the run, so the ticks are kept even if the run fails.
        SaveSelection();
        // The mode is read from UndoMode when the run starts, and isTicked reads the boxes' live
        // state.
        const auto run = [&] {
            SetMarquee(bar, true);
            RunObserver observer;
            observer.isTicked = [this](const Tweak& tweak) { return IsTicked(tweak); };
            outcomes = RunTweaks(TweaksInRunOrder(), system_, observer, UndoMode != 0 ? RunMode::Undo : RunMode::Apply);
        };
        if (MessageBoxW(nullptr, L"Do you want to create a system restore point?", kApplicationTitle,
                        MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST) == IDYES) {
            // The marquee starts before the restore point, which is created before the run begins.
            SetMarquee(bar, true);
            SrClientRestorePoints client;
            NativeMachineRegistry registry;
            const auto continueWithout = [] {
                return MessageBoxW(nullptr, kRestorePointFailedQuestion, kApplicationTitle,
                                   MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST) == IDYES;
            };
            // The point is ended when the run returns or throws, before the final question.
            if (!RunInRestorePoint(client, registry, continueWithout, run)) {
                // Declining to go on without a restore point ends the click with the buttons
                // enabled again.
                ReturnToIdle();  // nothing was changed
                return;
            }
        } else {
            run();
        }
        // What the steps left is read back, the window answering meanwhile: a change that did not
        // hold is a failed step.
        RunWhilePumping([&] { outcomes = VerifyRun(std::move(outcomes), system_); });
    } catch (...) {
        // The error box follows; the window must not stay half-disabled until a restart.
        ReturnToIdle();
        // Rethrown so that HandleMessage shows the error box after the buttons are enabled again.
        throw;
    }
    ReturnToIdle();
    const FinalQuestion question = ComposeFinalQuestion(outcomes, kThisBuild);
    // Yes forces a reboot; any other answer leaves the window idle.
    if (MessageBoxW(nullptr, question.text.c_str(), kApplicationTitle, question.flags) == IDYES)
        ExitWindows(EWX_REBOOT | EWX_FORCE);
}

void TForm1::Button4Click() {
    // Undo is the same path as Apply, told apart only by UndoMode.
    UndoMode = -1;
    Button2Click();
}

// Sent from inside a click, so WM_CLOSE sees handlersRunning_ at 1: the window hides, and the
// WM_COMMAND branch destroys it once the scope ends.
void TForm1::Exit1Click() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

// Restores the idle state after a run, on success, refusal and exception alike.
void TForm1::ReturnToIdle() {
    UndoMode = 0;
    SetMarquee(Control(L"ProgressBar1"), false);
    EnableWindow(Control(L"Button2"), TRUE);
    EnableWindow(Control(L"Button4"), TRUE);
}

// Matched by pointer identity with the catalogue tweak; a tweak without a box counts as unticked.
bool TForm1::IsTicked(const Tweak& tweak) const {
    for (const Box& box : boxes_)
        if (box.tweak == &tweak) return SendMessageW(box.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return false;
}

// ---- Saved selection ----

void TForm1::SaveSelection() {
    // All boxes at once: a file with a UTF-8 mark is then rewritten once, not once per box.
    std::vector<std::pair<std::wstring, bool>> states;
    states.reserve(boxes_.size());
    for (const Box& box : boxes_)
        states.emplace_back(box.tweak->Control, SendMessageW(box.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
    WriteSettingsIn(SettingsPath(), states);
}

void TForm1::LoadSelection() {
    // All boxes at once: the file's key names (or a UTF-8 file's text) are read once, not once per box.
    std::vector<std::wstring> keys;
    keys.reserve(boxes_.size());
    for (const Box& box : boxes_) keys.push_back(box.tweak->Control);
    const std::vector<std::optional<bool>> states = ReadSettingsIn(SettingsPath(), keys);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (states[i]) SendMessageW(boxes_[i].hwnd, BM_SETCHECK, *states[i] ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TForm1::AnyBoxChecked() const {
    // False when there are no boxes.
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [](const Box& box) { return SendMessageW(box.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

// ---- Messages ----

void TForm1::OnCommand(int id) {
    // Unknown numbers, including those of controls not recorded, are ignored.
    const auto found = std::find_if(controls_.begin(), controls_.end(), [id](const Named& c) { return c.id == id; });
    if (found == controls_.end()) return;
    const std::wstring& name = found->name;
    if (name == L"Button2")
        Button2Click();
    else if (name == L"Button4")
        Button4Click();
    else if (name == L"Exit1")
        Exit1Click();
    else if (name == L"Language1")
        SwitchLanguage();
    else if (id >= kFirstMenuId || name == L"Label3" || name == L"Button5" || name == L"Button1" ||
             name == L"Image1" || name == L"Image2")
        HandleForm1Click(name, Handle());
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        // The whole client area is painted in the button face colour; returning 1 marks it erased.
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_COMMAND:
        // Clicks only (BN_CLICKED, STN_CLICKED and menu items all carry code 0).
        if (HIWORD(wParam) == 0) {
            {
                // The error box is shown while the handler still counts, so that a close request
                // made meanwhile waits for it too.
                HandlerScope scope(handlersRunning_);
                try {
                    OnCommand(LOWORD(wParam));
                } catch (const std::exception& error) {
                    ShowErrorBox(Widen(error.what()));
                }
            }
            // Checked after the scope closes: a close requested during the handler is carried out
            // only when no handler is left running.
            if (closeRequested_ && handlersRunning_ == 0) {
                closeRequested_ = false;
                DestroyWindow(Handle());
            }
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only a page change of the tab control is handled; all other notifications are ignored.
        if (header->hwndFrom == Control(L"PageControl1") && header->code == TCN_SELCHANGE)
            ShowPage(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    case WM_CLOSE:
        // A run goes on to its end; the program ends when its handler has returned.
        if (handlersRunning_ > 0) {
            // The window hides but lives on until the running handler returns.
            closeRequested_ = true;
            ShowWindow(Handle(), SW_HIDE);
        } else {
            DestroyWindow(Handle());
        }
        return 0;
    case WM_DESTROY:
        // Ends the message loop and so the program.
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        // On deactivation the focused child is remembered. On activation it is restored only if it
        // is still enabled and visible, which is not the case for Button2 during a run.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(Handle(), focus)) focus_ = focus;
        } else if (focus_ && IsWindowEnabled(focus_) && IsWindowVisible(focus_)) {
            SetFocus(focus_);
        }
        return 0;
    case WM_SETFOCUS:
        // The window passes the focus on to the remembered control rather than keeping it.
        if (focus_ && IsWindowEnabled(focus_)) SetFocus(focus_);
        return 0;
    case WM_SETCURSOR:
        // Label3 shows a hand cursor; other windows get the default handling.
        if (reinterpret_cast<HWND>(wParam) == Control(L"Label3")) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    return Default(message, wParam, lParam);
}

// ---- Keyboard ----

std::vector<HWND> TForm1::FocusOrder() const {
    // Order: Button1, Button5, Button2, the tab control, every box in component order, then
    // Button4. Boxes on hidden sheets drop out because IsWindowVisible checks their ancestors, and
    // disabled controls drop out too.
    std::vector<HWND> order;
    for (const wchar_t* name : {L"Button1", L"Button5", L"Button2", L"PageControl1"}) order.push_back(Control(name));
    for (const Box& box : boxes_) order.push_back(box.hwnd);
    order.push_back(Control(L"Button4"));
    std::erase_if(order, [](HWND hwnd) { return !hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd); });
    return order;
}

void TForm1::MoveFocus(bool forward, bool withinParent) {
    std::vector<HWND> order = FocusOrder();
    HWND focus = GetFocus();
    // Arrow movement keeps only controls sharing the focused control's parent, such as the boxes
    // of one scroll box.
    if (withinParent) std::erase_if(order, [focus](HWND hwnd) { return GetParent(hwnd) != GetParent(focus); });
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), focus);
    size_t next = 0;
    // With focus outside the list, forward goes to the first control and backward to the last.
    if (at == order.end())
        next = forward ? 0 : order.size() - 1;
    else {
        const size_t index = static_cast<size_t>(at - order.begin());
        // Wraps around: with 4 entries, forward from index 3 gives 0, and backward from index 0
        // gives (0+4-1)%4 = 3.
        next = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
    }
    SetFocus(order[next]);
    // Remembered so that reactivating the window returns here.
    focus_ = order[next];
}

bool TForm1::PreTranslate(const MSG& msg) {
    // Messages for other windows, such as message boxes, are left alone.
    if (!Handle() || (msg.hwnd != Handle() && !IsChild(Handle(), msg.hwnd))) return false;
    // With no control focused (a disabled Apply button loses it during a run), keys reach the window
    // as system keys; without Alt held they are the same keys.
    const bool unfocusedKey =
        msg.message == WM_SYSKEYDOWN && !GetFocus() && (HIWORD(msg.lParam) & KF_ALTDOWN) == 0;
    // Only key presses are handled; everything else goes on to normal dispatch.
    if (msg.message != WM_KEYDOWN && !unfocusedKey) return false;
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
    case VK_TAB:
        // Ctrl+Tab is left to the default handling.
        if (control) return false;
        MoveFocus(!shift, false);
        return true;
    case VK_RETURN: {
        HWND focus = GetFocus();
        // Enter clicks the focused push button, or Button2 otherwise; the key is consumed even
        // when the target is disabled.
        HWND target = focus && IsPushButton(focus) ? focus : Control(L"Button2");
        if (IsWindowEnabled(target)) SendMessageW(target, BM_CLICK, 0, 0);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        HWND focus = GetFocus();
        // Arrow keys on other controls, such as the tab control, are left to that control.
        if (!focus || !(IsPushButton(focus) || IsCheckBox(focus))) return false;
        MoveFocus(msg.wParam == VK_RIGHT || msg.wParam == VK_DOWN, true);
        return true;
    }
    }
    return false;
}

}  // namespace vorlisk
