/*
 * Lets the user pick a past run from the journal and put it back. TRestoreDialog is a modal window
 * with one row per RunListing, in the order given, and five columns taken from kColumns. A row's
 * index is also its index into runs_, which Restorable uses to map the selection back to a run.
 * Restore stays enabled only while the selected run passes CanRestore, and Close ends the modal
 * loop with the chosen index or with none. RestoreRunFromWindow runs the whole sequence: check the
 * journal folder, list runs, show the dialog, take the run lock, check the choice, dry run, ask,
 * restore, release the lock, report.
 */
#include "app/restore_dialog.h"

#include <commctrl.h>

#include <iterator>
#include <memory>
#include <utility>

#include "app/display_scale.h"
#include "app/main_window_layout.h"
#include "app/restore_report.h"
#include "app/session_end.h"
#include "app/window_run.h"
#include "catalogue/catalogue.h"
#include "engine/journal/journal_trust.h"
#include "engine/settings/languages.h"
#include "engine/windows/journal/journal_folder.h"
#include "engine/windows/journal/machine_restore.h"
#include "engine/windows/reads/read_connections.h"

namespace vorlisk {

namespace {

// The same style is given to CreateOwnWindow and to FrameAround, so the window's outer size yields
// exactly the scaled client size.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Wide enough for the list's five columns, the captions' one the widest.
constexpr int kClientWidth = 720, kClientHeight = 262;
constexpr int kInnerWidth = kClientWidth - 24;  // 12 pixels each side
constexpr int kListId = 101;
// The controls' places (at 96 dpi, as every figure here).
constexpr Place kLabelPlace{12, 10, kInnerWidth, 16};
constexpr Place kListPlace{12, 30, kInnerWidth, 184};
// Restore spans 524 to 608 and Cancel 616 to 700: an 8-pixel gap between the two buttons, with
// Cancel ending 20 pixels from the right edge.
constexpr Place kRestorePlace{kClientWidth - 196, 226, 84, 25};
constexpr Place kCancelPlace{kClientWidth - 104, 226, 84, 25};

// The list's columns, left to right: the heading's text and the row's cell.
struct Column {
    // A key into the interface's text table, looked up when the header is made.
    const char* heading;
    int width;
    // A pointer to member: row.*cell is the text that this column shows for a row.
    std::wstring RunRow::*cell;
    int format;
};
constexpr Column kColumns[] = {
    {"RestoreDialog.Column.Time", 116, &RunRow::time, LVCFMT_LEFT},
    {"RestoreDialog.Column.Kind", 56, &RunRow::kind, LVCFMT_LEFT},
    {"RestoreDialog.Column.Tweaks", 374, &RunRow::tweaks, LVCFMT_LEFT},
    {"RestoreDialog.Column.Changes", 64, &RunRow::changes, LVCFMT_RIGHT},
    {"RestoreDialog.Column.Restored", 64, &RunRow::restored, LVCFMT_LEFT},
};  // 674 pixels, with the list's border and a vertical scroll bar kInnerWidth
// The rows' tip capacity must equal INFOTIPSIZE, the buffer size a list view offers with
// LVN_GETINFOTIPW.
static_assert(kRowTipCapacity == INFOTIPSIZE);

// The user's clock, by the time zone's rules for that date; UTC itself should the system not
// convert it.
JournalTime LocalTime(const JournalTime& utc) {
    const auto word = [](int n) { return static_cast<WORD>(n); };
    const SYSTEMTIME given{word(utc.year),   word(utc.month),  0, word(utc.day), word(utc.hour),
                           word(utc.minute), word(utc.second), word(utc.millisecond)};
    SYSTEMTIME local{};
    // A null zone means the active time zone; if the conversion fails, the UTC time is returned
    // unchanged.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &given, &local)) return utc;
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, local.wMilliseconds};
}

// Unowned, titled kApplicationTitle; returns the button pressed, such as IDYES, which
// RestoreRunFromWindow tests.
int Show(const FinalQuestion& box) { return MessageBoxW(nullptr, box.text.c_str(), kApplicationTitle, box.flags); }

void ShowError(const std::wstring& text) { Show({text, kMbOkErrorTop}); }

// The owner stays disabled while the restore works and asks: a second run could not start anyway.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner) : owner_(owner) { EnableWindow(owner_, FALSE); }
    // Re-enabling and bringing the owner to the front happens on every return path after
    // construction; copying is deleted so only one object does it.
    ~OwnerDisabled() {
        EnableWindow(owner_, TRUE);
        SetForegroundWindow(owner_);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND owner_;
};

}  // namespace

TRestoreDialog::TRestoreDialog(HWND owner, const std::vector<RunListing>& runs)
    : owner_(owner), runs_(runs), dpi_(DpiOfWindow(owner)), fonts_(dpi_) {
    const TextTable& texts = BuiltInTexts(InterfaceLanguage());
    for (const RunListing& run : runs_) rows_.push_back(MakeRunRow(run, LocalTime, kThisBuild));
    const RECT frame = FrameAround({0, 0, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_)}, kStyle, false,
                                   WS_EX_DLGMODALFRAME, dpi_);
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    // Centred on the owner: for an owner spanning x 100 to 1100 and a width of 760, left = (100 +
    // 1100 - 760) / 2 = 220.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const WindowClass windowClass{.name = L"VorliskRestoreDialog",
                                  .style = 0,
                                  .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
    CreateOwnWindow(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kStyle, texts.Get("RestoreDialog").c_str(),
                    (ownerRect.left + ownerRect.right - width) / 2, (ownerRect.top + ownerRect.bottom - height) / 2,
                    width, height, owner, nullptr, windowClass);
    // When creation fails, no controls are made and ShowModal returns no choice.
    if (!Handle()) return;
    HFONT font = fonts_.Get(FontKind::Normal);
    label_ = CreateLabel(Handle(), 0, texts.Get("RestoreDialog.Label"), Scaled(kLabelPlace, dpi_), font, false);
    list_ = CreateListView(Handle(), kListId, Scaled(kListPlace, dpi_), font);
    for (int index = 0; const Column& column : kColumns) {
        const std::wstring heading = texts.Get(column.heading);
        LVCOLUMNW header{};
        header.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        header.fmt = column.format;
        header.cx = Scaled(column.width, dpi_);
        header.pszText = const_cast<wchar_t*>(heading.c_str());
        SendMessageW(list_, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&header));
    }
    // Rows are inserted in runs_ order, each item's text first and then subitems 1 to 4, so that
    // list index i stays run i.
    for (int index = 0; const RunRow& row : rows_) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<wchar_t*>((row.*kColumns[0].cell).c_str());
        SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (item.iSubItem = 1; item.iSubItem < static_cast<int>(std::size(kColumns)); ++item.iSubItem) {
            item.pszText = const_cast<wchar_t*>((row.*kColumns[item.iSubItem].cell).c_str());
            SendMessageW(list_, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
        }
        ++index;
    }
    // Offered first: the newest run not restored yet, as `vorlisk-cli restore` takes it; else the
    // newest that can be put back at all.
    const auto offer = [&](bool notRestoredOnly) {
        for (std::size_t i = 0; i < runs_.size(); ++i)
            if (CanRestore(runs_[i]) && !(notRestoredOnly && runs_[i].restored)) {
                Select(static_cast<int>(i));
                return true;
            }
        return false;
    };
    // With no restorable run, the first row is still selected, but Restore stays disabled; with no
    // runs, nothing is selected.
    if (!offer(true) && !offer(false) && !runs_.empty()) Select(0);
    restore_ = CreateButton(Handle(), IDOK, texts.Get("RestoreDialog.Restore").c_str(), Scaled(kRestorePlace, dpi_),
                            font, true);
    cancel_ = CreateButton(Handle(), IDCANCEL, texts.Get("RestoreDialog.Cancel").c_str(), Scaled(kCancelPlace, dpi_),
                           font, false);
    // Sets Restore's state from the selection made above, now that the button exists.
    UpdateRestoreButton();
}

void TRestoreDialog::Rescale(int dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    // Keeps the suggested position but recomputes the size from the client area at the new dpi.
    const FontSet previous = std::exchange(fonts_, FontSet(dpi_));  // freed once the controls have the new ones
    const RECT frame = FrameAround({0, 0, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_)}, kStyle, false,
                                   WS_EX_DLGMODALFRAME, dpi_);
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const std::pair<HWND, Place> places[] = {
        {label_, kLabelPlace}, {list_, kListPlace}, {restore_, kRestorePlace}, {cancel_, kCancelPlace}};
    for (const auto& [control, figure] : places) {
        const Place place = Scaled(figure, dpi_);
        // Set without redrawing; the whole window is invalidated once at the end.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(FontKind::Normal)), FALSE);
        SetWindowPos(control, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (int index = 0; const Column& column : kColumns)
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, index++, Scaled(column.width, dpi_));
    InvalidateRect(Handle(), nullptr, TRUE);
}

std::optional<std::size_t> TRestoreDialog::ShowModal() {
    if (!Handle()) return std::nullopt;
    // RunModal keeps looping while open_ holds; Close clears it, and the closing callback covers a
    // close with no choice.
    open_ = true;
    // Tab, arrows, Enter (the default button, Restore) and Esc (Cancel) work as in a dialog box.
    RunModal(owner_, list_, [this] { return open_; }, [this] { Close(std::nullopt); });
    return chosen_;
}

void TRestoreDialog::Select(int index) {
    LVITEMW state{};
    // Selected and focused together, so both the highlight and the keyboard focus rectangle land
    // on this row; LVM_ENSUREVISIBLE then scrolls it into view.
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, index, FALSE);
}

std::optional<std::size_t> TRestoreDialog::Restorable() const {
    // A start of -1 searches from the first row and returns the first selected index, or -1 when
    // none is selected.
    const LRESULT at = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    // A selection outside runs_ or on a run CanRestore rejects yields no choice.
    if (at < 0 || static_cast<std::size_t>(at) >= runs_.size() || !CanRestore(runs_[static_cast<std::size_t>(at)]))
        return std::nullopt;
    return static_cast<std::size_t>(at);
}

void TRestoreDialog::UpdateRestoreButton() { EnableWindow(restore_, Restorable().has_value()); }

void TRestoreDialog::Close(std::optional<std::size_t> chosen) {
    // chosen_ is set before open_ is cleared, so ShowModal returns the new choice once the loop
    // ends.
    chosen_ = chosen;
    open_ = false;
    EndModal(owner_);
}

LRESULT TRestoreDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Enter or the button on a run that cannot be restored does nothing, and the dialog
            // stays open.
            if (const auto chosen = Restorable()) Close(chosen);
        } else if (LOWORD(wParam) == IDCANCEL) {
            Close(std::nullopt);
        }
        return 0;
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
        // Notices from other controls fall through to Default.
        if (notice->hwndFrom != list_) break;
        if (notice->code == LVN_ITEMCHANGED) UpdateRestoreButton();
        // A double click on a row chooses it; one on the empty space below the rows does nothing.
        if (notice->code == NM_DBLCLK && reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0)
            if (const auto chosen = Restorable()) Close(chosen);
        if (notice->code == LVN_GETINFOTIPW) {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
            if (tip->iItem >= 0 && static_cast<std::size_t>(tip->iItem) < rows_.size() && tip->cchTextMax > 0)
                lstrcpynW(tip->pszText, rows_[static_cast<std::size_t>(tip->iItem)].tip.c_str(), tip->cchTextMax);
        }
        return 0;
    }
    case WM_CLOSE:
        Close(std::nullopt);
        return 0;
    case WM_DPICHANGED:
        // LOWORD(wParam) is the new dpi; lParam points at the rectangle Windows suggests.
        Rescale(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    }
    return Default(message, wParam, lParam);
}

// Returns true only when a restore was carried out and reported; each refusal, cancel or failure
// returns false.
bool RestoreRunFromWindow(HWND owner) {
    const JournalFolderResult folder = OpenJournalFolder();
    TellMovedAside(folder);
    if (!folder.ok()) {
        ShowError(L"The journal folder cannot be trusted: " + folder.Message());
        return false;
    }
    auto machine = std::make_unique<MachineRestore>(folder);
    const std::vector<RunListing> runs = ListRuns(machine->Journals());
    std::optional<std::size_t> chosen;
    {
        TRestoreDialog dialog(owner, runs);
        chosen = dialog.ShowModal();
    }
    if (!chosen) return false;
    // The index refers to runs, in the same order as the dialog's rows.
    const RunListing& run = runs[*chosen];

    OwnerDisabled disabled(owner);
    // Busy means another run holds the lock; either refusal returns before anything is changed.
    switch (machine->Journals().TakeLock(JournalStore::LockFor::Restore)) {
    case JournalStore::Lock::Taken: break;
    case JournalStore::Lock::Busy: Show({kAnotherRunInProgress, kMbOkWarningTop}); return false;
    case JournalStore::Lock::Failed: ShowError(L"The run lock could not be taken; nothing was changed."); return false;
    }
    const RestoreChoice choice = ChooseRestore(run.id, machine->Journals(), TweaksInRunOrder());
    // A refused choice changes nothing and is reported with ChooseRestore's message.
    if (choice.refusal != RestoreRefusal::None) {
        ShowError(L"Nothing was changed: " + choice.message);
        return false;
    }
    const JournalTime time = LocalTime(choice.journal.header->start);  // as the dialog's row names it
    // What would be put back is found by a dry run, the window answering meanwhile.
    RestoreResult result;
    RunReadsWhilePumping([&] { result = RestoreChosen(choice, machine->Session(), false, true); });
    // The question is composed from the dry run's result; any answer but Yes returns false with
    // nothing changed.
    if (Show(ComposeRestoreQuestion(time, result, kThisBuild)) != IDYES) return false;
    {
        const SessionEndHold changing(owner);  // the session's end waits for the restore's changes
        // The same choice is run again for real, and its result replaces the dry run's.
        RunReadsWhilePumping([&] { result = RestoreChosen(choice, machine->Session(), false, false); });
    }
    machine.reset();  // the lock is released before the report, which may stay open
    Show(ComposeRestoreReport(time, result, kThisBuild));
    return true;
}

}  // namespace vorlisk
