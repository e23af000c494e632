// What vorlisk-cli's apply does with its console's control signals. Ctrl+C and Ctrl+Break end the run
// after the step under way (the walk asks before each step), and the creation frequency goes back as
// it always does. Closing the console, logging off and shutting down leave the process a few seconds:
// the frequency goes back at once, from the signal's thread, and its record covers whatever the end
// cuts short. Portable: engine/windows/system/console_signals.h hands the signals over.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/run/restore_point.h"

namespace vorlisk {

enum class ConsoleSignal {
    Interrupt,  // Ctrl+C, Ctrl+Break
    Ending,     // the console closes, the user logs off, the system shuts down
};

// wincon.h's numbers of the control signals.
inline constexpr unsigned long kCtrlCEvent = 0, kCtrlBreakEvent = 1, kCtrlCloseEvent = 2, kCtrlLogoffEvent = 5,
                               kCtrlShutdownEvent = 6;

// Nothing for a number that is none of those: not ours to handle.
std::optional<ConsoleSignal> ConsoleSignalOf(unsigned long controlType);

class ConsoleStop {
public:
    // `notice`: told the first signal, from its thread, once the stop is requested (vorlisk-cli says
    // that it heard Ctrl+C: the step under way may be a request of tens of seconds).
    explicit ConsoleStop(std::function<void(ConsoleSignal)> notice = {}) : notice_(std::move(notice)) {}

    // From the signal's thread. Always handled: an interrupted run ends by itself, and an ending
    // process has had its frequency put back.
    bool OnSignal(ConsoleSignal signal);
    // The walk's question before each step (RunObserver::stopRequested).
    bool StopRequested() const { return stop_.load(); }

    // Hands a frequency to an ending signal for as long as it lives.
    class Holding {
    public:
        Holding(ConsoleStop& stop, ZeroCreationFrequency& frequency) : stop_(stop) { stop_.Hold(&frequency); }
        ~Holding() { stop_.Hold(nullptr); }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

    private:
        ConsoleStop& stop_;
    };

private:
    // Returns once no signal uses the frequency held before.
    void Hold(ZeroCreationFrequency* frequency);

    const std::function<void(ConsoleSignal)> notice_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    ZeroCreationFrequency* frequency_ = nullptr;
};

}  // namespace vorlisk
