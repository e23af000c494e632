#include "app/restore_dialog.h"

#include <memory>

#include "app/form1_layout.h"
#include "app/journalled_run.h"
#include "app/restore_report.h"
#include "app/session_end.h"
#include "cli/machine_restore.h"
#include "engine/journal_trust.h"
#include "engine/texts.h"
#include "engine/windows/journal_folder.h"
#include "engine/windows/pumped_work.h"

namespace vorlisk {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr int kClientWidth = 560, kClientHeight = 262;
constexpr int kListId = 101;

int Show(const FinalQuestion& box) { return MessageBoxW(nullptr, box.text.c_str(), kApplicationTitle, box.flags); }

void ShowError(const std::wstring& text) { Show({text, kMbOkErrorTop}); }

// The owner stays disabled while the restore works and asks: a second run could not start anyway.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner) : owner_(owner) { EnableWindow(owner_, FALSE); }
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

TRestoreDialog::TRestoreDialog(HWND owner, const std::vector<RunListing>& runs) : owner_(owner), runs_(runs) {
    const TextTable& texts = BuiltInTexts(InterfaceLanguage());
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const WindowClass windowClass{.name = L"VorliskRestoreDialog",
                                  .style = 0,
                                  .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
    CreateOwnWindow(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kStyle, texts.Get("RestoreDialog").c_str(),
                    (ownerRect.left + ownerRect.right - width) / 2, (ownerRect.top + ownerRect.bottom - height) / 2,
                    width, height, owner, nullptr, windowClass);
    if (!Handle()) return;
    HFONT font = fonts_.Get(FontKind::Normal);
    CreateLabel(Handle(), 0, texts.Get("RestoreDialog.Label"), {12, 10, 536, 16}, font, false);
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT,
                            12, 30, 536, 184, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                            nullptr, nullptr);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(list_, LB_SETHORIZONTALEXTENT, 900, 0);
    for (const RunListing& run : runs_) SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RunListText(run).c_str()));
    // Offered first: the newest run not restored yet, as `vorlisk-cli restore` takes it; else the
    // newest that can be put back at all.
    const auto offer = [&](bool notRestoredOnly) {
        for (std::size_t i = 0; i < runs_.size(); ++i)
            if (CanRestore(runs_[i]) && !(notRestoredOnly && runs_[i].restored)) {
                SendMessageW(list_, LB_SETCURSEL, i, 0);
                return true;
            }
        return false;
    };
    if (!offer(true) && !offer(false) && !runs_.empty()) SendMessageW(list_, LB_SETCURSEL, 0, 0);
    restore_ = CreateButton(Handle(), IDOK, texts.Get("RestoreDialog.Restore").c_str(), {372, 226, 84, 25}, font, true);
    CreateButton(Handle(), IDCANCEL, texts.Get("RestoreDialog.Cancel").c_str(), {464, 226, 84, 25}, font, false);
    UpdateRestoreButton();
}

std::optional<std::size_t> TRestoreDialog::ShowModal() {
    if (!Handle()) return std::nullopt;
    open_ = true;
    EnableWindow(owner_, FALSE);
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    SetFocus(list_);
    MSG message;
    while (open_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {  // the program is ending: close, and leave the quit to the main loop
            Close(std::nullopt);
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) {
            Close(std::nullopt);
            break;
        }
        // Tab, arrows, Enter (the default button, Restore) and Esc (Cancel).
        if (!IsDialogMessageW(Handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return chosen_;
}

void TRestoreDialog::UpdateRestoreButton() {
    const LRESULT at = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    EnableWindow(restore_, at != LB_ERR && CanRestore(runs_[static_cast<std::size_t>(at)]));
}

void TRestoreDialog::Close(std::optional<std::size_t> chosen) {
    chosen_ = chosen;
    open_ = false;
    // The owner comes back first, so that it, not some other program, is activated.
    EnableWindow(owner_, TRUE);
    ShowWindow(Handle(), SW_HIDE);
}

LRESULT TRestoreDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kListId && code == LBN_SELCHANGE) UpdateRestoreButton();
        const bool chosen = id == IDOK || (id == kListId && code == LBN_DBLCLK);
        if (chosen) {
            const LRESULT at = SendMessageW(list_, LB_GETCURSEL, 0, 0);
            if (at != LB_ERR && CanRestore(runs_[static_cast<std::size_t>(at)])) Close(static_cast<std::size_t>(at));
        } else if (id == IDCANCEL) {
            Close(std::nullopt);
        }
        return 0;
    }
    case WM_CLOSE:
        Close(std::nullopt);
        return 0;
    }
    return Default(message, wParam, lParam);
}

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
    const RunListing& run = runs[*chosen];

    OwnerDisabled disabled(owner);
    switch (machine->Journals().TakeLock(JournalStore::LockFor::Restore)) {
    case JournalStore::Lock::Taken: break;
    case JournalStore::Lock::Busy: Show({kAnotherRunInProgress, kMbOkWarningTop}); return false;
    case JournalStore::Lock::Failed: ShowError(L"The run lock could not be taken; nothing was changed."); return false;
    }
    const RestoreChoice choice = ChooseRestore(run.id, machine->Journals());
    if (choice.status != 0) {
        ShowError(L"Nothing was changed: " + choice.message);
        return false;
    }
    const JournalTime time = choice.journal.header->start;
    // What would be put back is found by a dry run, the window answering meanwhile.
    RestoreResult result;
    RunWhilePumping([&] { result = RestoreChosen(choice, machine->Session(), false, true); });
    if (Show(ComposeRestoreQuestion(time, result, kThisBuild)) != IDYES) return false;
    {
        const SessionEndHold changing(owner);  // the session's end waits for the restore's changes
        RunWhilePumping([&] { result = RestoreChosen(choice, machine->Session(), false, false); });
    }
    machine.reset();  // the lock is released before the report, which may stay open
    Show(ComposeRestoreReport(time, result, kThisBuild));
    return true;
}

}  // namespace vorlisk
