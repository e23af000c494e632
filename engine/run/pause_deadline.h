// A pause that ends at its deadline rather than after a count of short sleeps, whose length
// depends on the system's timer tick (up to 15.6 ms each on Windows 10 since 2004). The waits in
// between deliver the window's messages. Portable: the clock and the waits come through
// PauseClock; engine/windows/system/pause_clock.h has the real ones.
#pragma once

#include <cstdint>

namespace vorlisk {

class PauseClock {
public:
    virtual ~PauseClock() = default;
    virtual std::int64_t Now() = 0;  // in ticks, never going back
    virtual std::int64_t TicksPerSecond() = 0;
    // Returns when `ticks` have passed or a message is waiting, whichever comes first.
    virtual void WaitAtMost(std::int64_t ticks) = 0;
    // Gives the processor to another thread, if one is ready, and returns.
    virtual void GiveWay() = 0;
    virtual void PumpMessages() = 0;
};

// The ticks of `milliseconds`, rounded up: a pause never ends early.
std::int64_t PauseTicks(std::uint32_t milliseconds, std::int64_t ticksPerSecond);

// Delivers the waiting messages at least once, then waits and delivers until the clock has reached
// the moment of the call plus `milliseconds`. A timer wakes its waiter late by up to about a
// millisecond, so the last millisecond is spent yielding rather than waiting.
void PauseUntilDeadline(PauseClock& clock, std::uint32_t milliseconds);

}  // namespace vorlisk
