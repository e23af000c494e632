// The window's restore of a run (File > RestoreRun1): a small modal dialog lists the runs journalled
// on this PC, newest first, one row each in columns; the chosen one is put back as `vorlisk-cli restore` puts it back (the run
// lock, a journal of its own, every change read back), after a confirmation. No restore point, no
// reboot question, and Settings.ini is not written. While the restore changes the machine, the end
// of the session waits for it (app/session_end.h). Windows builds only.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "app/controls.h"
#include "app/restore_report.h"
#include "engine/journal/choose_run.h"

namespace vorlisk {

class TRestoreDialog : public Window {
public:
    TRestoreDialog(HWND owner, const std::vector<RunListing>& runs);

    // Shows the dialog, the owner disabled, until Restore or Cancel; the chosen run's index, if any.
    std::optional<std::size_t> ShowModal();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Select(int index);
    // The selected run, if it may be restored.
    std::optional<std::size_t> Restorable() const;
    void UpdateRestoreButton();
    void Close(std::optional<std::size_t> chosen);
    // Laid out anew at `dpi` (WM_DPICHANGED), placed where the system suggests.
    void Rescale(int dpi, const RECT& suggested);

    HWND owner_;
    const std::vector<RunListing>& runs_;
    std::vector<RunRow> rows_;  // what the list shows of each run, and its tooltip
    int dpi_;
    FontSet fonts_;
    HWND label_ = nullptr;
    HWND list_ = nullptr;
    HWND restore_ = nullptr;
    HWND cancel_ = nullptr;
    bool open_ = false;
    std::optional<std::size_t> chosen_;
};

// The whole restore from the window: the dialog, the confirmation, the restore and its report.
// True when a restore changed the machine, so the marks are to be read again.
bool RestoreRunFromWindow(HWND owner);

}  // namespace vorlisk
