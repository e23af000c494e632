/*
 * Fixes the deadline in ticks once, then pumps messages and waits until a millisecond before it,
 * yielding after that, so the pause ends at the deadline.
 */
#include "engine/run/pause_deadline.h"

namespace vorlisk {

// 1500 ms at 10,000,000 ticks per second gives 10,000,000 + 5,000,000; 1 ms at 3 ticks per second
// rounds up to 1.
std::int64_t PauseTicks(std::uint32_t milliseconds, std::int64_t ticksPerSecond) {
    // Whole seconds and the rest apart: no overflow for any 32-bit count of milliseconds.
    const std::int64_t seconds = milliseconds / 1000, rest = milliseconds % 1000;
    return seconds * ticksPerSecond + (rest * ticksPerSecond + 999) / 1000;
}

void PauseUntilDeadline(PauseClock& clock, std::uint32_t milliseconds) {
    const std::int64_t deadline = clock.Now() + PauseTicks(milliseconds, clock.TicksPerSecond());
    const std::int64_t lastMillisecond = PauseTicks(1, clock.TicksPerSecond());
    for (;;) {
        clock.PumpMessages();
        const std::int64_t left = deadline - clock.Now();
        if (left <= 0) return;
        if (left > lastMillisecond)
            clock.WaitAtMost(left - lastMillisecond);
        else
            clock.GiveWay();
    }
}

}  // namespace vorlisk
