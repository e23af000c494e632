#include "engine/pause_deadline.h"

namespace vorlisk {

std::int64_t PauseTicks(std::uint32_t milliseconds, std::int64_t ticksPerSecond) {
    // Whole seconds and the rest apart: no overflow for any 32-bit count of milliseconds.
    const std::int64_t seconds = milliseconds / 1000, rest = milliseconds % 1000;
    return seconds * ticksPerSecond + (rest * ticksPerSecond + 999) / 1000;
}

void PauseUntilDeadline(PauseClock& clock, std::uint32_t milliseconds) {
    const std::int64_t deadline = clock.Now() + PauseTicks(milliseconds, clock.TicksPerSecond());
    for (;;) {
        clock.PumpMessages();
        const std::int64_t left = deadline - clock.Now();
        if (left <= 0) return;
        clock.WaitAtMost(left);
    }
}

}  // namespace vorlisk
