#include "engine/windows/system/console_signals.h"

#include <windows.h>

#include <atomic>

namespace vorlisk {

static_assert(kCtrlCEvent == CTRL_C_EVENT && kCtrlBreakEvent == CTRL_BREAK_EVENT && kCtrlCloseEvent == CTRL_CLOSE_EVENT &&
              kCtrlLogoffEvent == CTRL_LOGOFF_EVENT && kCtrlShutdownEvent == CTRL_SHUTDOWN_EVENT);

namespace {

std::atomic<ConsoleStop*> receiver{nullptr};

// Runs on a thread the system starts for the signal.
BOOL WINAPI OnConsoleSignal(DWORD controlType) {
    ConsoleStop* const stop = receiver.load();
    const std::optional<ConsoleSignal> signal = ConsoleSignalOf(controlType);
    if (!stop || !signal) return FALSE;  // the next handler's, in the end the system's: the process ends
    return stop->OnSignal(*signal) ? TRUE : FALSE;
}

}  // namespace

ConsoleSignals::ConsoleSignals(ConsoleStop& stop) {
    receiver = &stop;
    registered_ = SetConsoleCtrlHandler(OnConsoleSignal, TRUE) != FALSE;
}

ConsoleSignals::~ConsoleSignals() {
    if (registered_) SetConsoleCtrlHandler(OnConsoleSignal, FALSE);
    receiver = nullptr;
}

}  // namespace vorlisk
