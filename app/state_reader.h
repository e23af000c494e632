// Reads every tweak's state on a worker thread of its own, so that the window never waits for the
// machine: the worker only reads, and tells the window by a posted message that new states are
// ready. Windows builds only.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/run/state.h"

namespace vorlisk {

class StateReader {
public:
    // `window` gets `message` (no parameters) each time a reading is ready to be taken.
    StateReader(HWND window, UINT message);
    // Waits for a reading in progress to stop at its next tweak; nothing is posted after.
    ~StateReader();
    StateReader(const StateReader&) = delete;
    StateReader& operator=(const StateReader&) = delete;

    // Starts a reading; one asked for while another is under way follows it, once.
    void Request();
    // Stops a reading under way at its next tweak and waits for that; none starts until Release.
    // A run holds the reader: what it changes is read after it, never while it changes it.
    void Hold();
    // Lets readings start again; one that a hold cut short, or that was asked for, follows.
    void Release();
    // The newest reading, each tweak in component order; nothing when none is new.
    std::optional<std::vector<TweakStatus>> Take();

private:
    void Work();

    HWND window_;
    UINT message_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    bool held_ = false;
    bool reading_ = false;
    std::condition_variable idle_;
    std::optional<std::vector<TweakStatus>> ready_;
    std::thread worker_;  // one, for the reader's life: never two readings at once
};

}  // namespace vorlisk
