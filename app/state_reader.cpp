/*
 * Runs one worker thread that, on each Request, reads every tweak's status in component order,
 * keeps the list for Take and posts the window's message. All flags and the ready list share one
 * mutex: wake_ rouses the worker for a request, a release or a stop, and idle_ tells Hold that a
 * reading has ended. A reading that Hold cuts short between tweaks is run again after Release.
 */
#include "app/state_reader.h"

#include "catalogue/catalogue.h"
#include "engine/windows/base/com_ptr.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/system/windows_system.h"

#include <utility>

namespace vorlisk {

StateReader::StateReader(HWND window, UINT message) : window_(window), message_(message) {}

StateReader::~StateReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void StateReader::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
        // The worker starts on the first request, not in the constructor, and then stays for the
        // reader's life.
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
}

void StateReader::Hold() {
    std::unique_lock lock(mutex_);
    held_ = true;
    // held_ is set before the wait, so the worker stops at its next tweak and clears reading_;
    // with no reading under way this returns at once.
    idle_.wait(lock, [this] { return !reading_; });
}

void StateReader::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    wake_.notify_one();
}

std::optional<std::vector<TweakStatus>> StateReader::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(ready_, std::nullopt);
}

void StateReader::Work() {
    // The task and firewall reads go through COM; this thread's connections are its own.
    const ComScope com;
    const ReadConnections connections;
    const std::unique_ptr<MachineReads> reads = MakeWindowsReads();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // A hold keeps a pending request waiting, and stopping wins over both.
            wake_.wait(lock, [this] { return (requested_ && !held_) || stopping_; });
            if (stopping_) return;
            requested_ = false;  // a request from now on asks for one more reading after this one
            reading_ = true;
        }
        std::vector<TweakStatus> statuses;
        bool cut = false;
        for (const Tweak* tweak : TweaksInComponentOrder()) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                if (held_) {
                    cut = true;
                    break;
                }
            }
            statuses.push_back(ReadTweakStatus(*tweak, RunMode::Apply, *reads));
        }
        {
            std::lock_guard lock(mutex_);
            reading_ = false;
            if (stopping_) return;
            // A cut reading is dropped and nothing is posted, so Take never hands out a partial
            // list.
            if (cut) {
                requested_ = true;  // read again once released
            } else {
                ready_ = std::move(statuses);
                PostMessageW(window_, message_, 0, 0);
            }
        }
        idle_.notify_all();
    }
}

}  // namespace vorlisk
