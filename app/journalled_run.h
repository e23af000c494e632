// The window's run holds the run lock and writes its journal (engine/windows/journal_session.h).
// A second run is refused, whether from another process or from this window while its run lets
// messages through; so is a journal folder that cannot be trusted. Windows builds only.
#pragma once

#include <functional>
#include <memory>

#include "engine/tweak.h"
#include "engine/windows/journal_session.h"

namespace vorlisk {

class WindowRun {
public:
    // Nothing after a message box that said why the run may not start; nothing has changed then.
    static std::unique_ptr<WindowRun> Begin(RunKind kind, const std::function<bool(const Tweak&)>& isTicked);

    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    RunJournal& Journal() { return *session_.journal; }
    // The trusted journal folder whose run lock this run holds.
    const std::wstring& Folder() const { return session_.folder; }

private:
    explicit WindowRun(JournalSession session) : session_(std::move(session)) {}
    JournalSession session_;
};

}  // namespace vorlisk
