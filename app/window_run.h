// The window's run holds the run lock and writes its journal (engine/windows/journal/journal_session.h).
// A second run is refused, whether from another process or from this window while its run lets
// messages through; so is a journal folder that cannot be trusted. While the run lives, the end of
// the session waits for it (app/session_end.h). Windows builds only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/run_report.h"
#include "app/session_end.h"
#include "engine/model/tweak.h"
#include "engine/windows/journal/journal_session.h"

namespace vorlisk {

// Says which levels of the journal folder were moved aside, if any (a warning; the run goes on).
void TellMovedAside(const JournalFolderResult& folder);

class WindowRun {
public:
    // Nothing after a message box that said why the run may not start; nothing has changed then.
    // `window`: the main window, which holds off the end of the session for the run.
    static std::unique_ptr<WindowRun> Begin(HWND window, RunMode mode,
                                            const std::function<bool(const Tweak&)>& isTicked);

    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // The locks, the trusted journal folder and the journal this run holds.
    JournalSession& Session() { return session_; }
    // The tweaks ticked when the run began, and whether its walk stopped before them all.
    RunEnd End() const;

private:
    WindowRun(HWND window, JournalSession session, std::vector<const Tweak*> ticked)
        : session_(std::move(session)), ticked_(std::move(ticked)), sessionEnd_(window) {}
    JournalSession session_;
    std::vector<const Tweak*> ticked_;
    SessionEndHold sessionEnd_;
};

}  // namespace vorlisk
