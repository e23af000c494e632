/*
 * Maps console control numbers to two signals and acts on them. OnSignal requests the stop once,
 * and on Ending puts back the held frequency under the mutex Hold also takes.
 */
#include "engine/run/console_stop.h"

namespace vorlisk {

std::optional<ConsoleSignal> ConsoleSignalOf(unsigned long controlType) {
    switch (controlType) {
    case kCtrlCEvent:
    case kCtrlBreakEvent: return ConsoleSignal::Interrupt;
    case kCtrlCloseEvent:
    case kCtrlLogoffEvent:
    case kCtrlShutdownEvent: return ConsoleSignal::Ending;
    }
    return std::nullopt;
}

bool ConsoleStop::OnSignal(ConsoleSignal signal) {
    // exchange returns the old flag, so only the first signal is noticed; a later Ending still
    // puts back.
    if (!stop_.exchange(true) && notice_) notice_(signal);
    if (signal == ConsoleSignal::Ending) {
        const std::lock_guard lock(mutex_);
        if (frequency_) frequency_->PutBack();
    }
    return true;
}

void ConsoleStop::Hold(ZeroCreationFrequency* frequency) {
    const std::lock_guard lock(mutex_);
    frequency_ = frequency;
}

}  // namespace vorlisk
