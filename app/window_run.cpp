#include "app/window_run.h"

#include <windows.h>

#include "app/main_window_layout.h"
#include "catalogue/catalogue.h"

namespace vorlisk {

namespace {

// A run of this window is under way: its message pump must not start another.
bool runInProgress = false;

void Refuse(const std::wstring& text, UINT icon) {
    MessageBoxW(nullptr, text.c_str(), kApplicationTitle, MB_OK | icon | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace

void TellMovedAside(const JournalFolderResult& folder) {
    const std::vector<std::wstring> notes = folder.MovedAsideNotes();
    if (notes.empty()) return;
    std::wstring text = L"A folder of Vorlisk's journal could be changed by others and was moved aside; the run goes on "
                        L"with a new one.";
    for (const std::wstring& note : notes) text += L"\r\n\r\n" + note + L".";
    Refuse(text, MB_ICONWARNING);
}

std::unique_ptr<WindowRun> WindowRun::Begin(HWND window, RunMode mode,
                                            const std::function<bool(const Tweak&)>& isTicked) {
    if (runInProgress) {
        Refuse(kAnotherRunInProgress, MB_ICONWARNING);
        return nullptr;
    }
    std::vector<const Tweak*> ticked;
    std::vector<std::wstring> boxes;
    for (const Tweak* tweak : TweaksInRunOrder()) {
        if (!isTicked(*tweak)) continue;
        ticked.push_back(tweak);
        boxes.push_back(tweak->Control);
    }
    // The window's runs change the user's registry too: both locks.
    JournalSession session = OpenJournalSession(mode, std::move(boxes), JournalPlace::Machine, UserRegistry::MayChange);
    TellMovedAside(session.folder);
    if (session.status == JournalSession::Status::Busy) {
        Refuse(session.message, MB_ICONWARNING);  // 0x50030
        return nullptr;
    }
    if (session.status != JournalSession::Status::Ready) {
        Refuse(session.message, MB_ICONERROR);  // 0x50010
        return nullptr;
    }
    runInProgress = true;
    return std::unique_ptr<WindowRun>(new WindowRun(window, std::move(session), std::move(ticked)));
}

RunEnd WindowRun::End() const {
    RunEnd end{ticked_, std::nullopt};
    // A change that its journal could not cover was not made, and the walk ended there.
    if (session_.journal->Failed()) end.stoppedBecause = kJournalNotWritten;
    return end;
}

WindowRun::~WindowRun() { runInProgress = false; }

}  // namespace vorlisk
