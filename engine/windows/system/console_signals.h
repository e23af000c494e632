// The console's control signals handed to a ConsoleStop (engine/run/console_stop.h) through
// SetConsoleCtrlHandler. Windows builds only.
#pragma once

#include "engine/run/console_stop.h"

namespace vorlisk {

// Registered while it lives; one at a time in a process. `stop` must outlive it by the time a signal
// takes: a signal under way as this ends may still reach `stop`.
class ConsoleSignals {
public:
    explicit ConsoleSignals(ConsoleStop& stop);
    ~ConsoleSignals();
    ConsoleSignals(const ConsoleSignals&) = delete;
    ConsoleSignals& operator=(const ConsoleSignals&) = delete;

    bool Registered() const { return registered_; }

private:
    bool registered_ = false;
};

}  // namespace vorlisk
