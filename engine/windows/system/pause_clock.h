// The real clock of a pause (engine/run/pause_deadline.h): QueryPerformanceCounter, and a waitable
// timer waited on together with the thread's messages. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/run/pause_deadline.h"
#include "engine/windows/base/handle.h"

namespace vorlisk {

// The calls whose answers decide how a pause waits; a seam, so that a system that refuses the
// high-resolution timer can be shown.
class TimerApi {
public:
    virtual ~TimerApi() = default;
    virtual HANDLE CreateTimer(DWORD flags) = 0;  // CreateWaitableTimerExW; null when refused
    virtual bool BeginPeriod(UINT milliseconds) = 0;  // timeBeginPeriod; false when refused
    virtual void EndPeriod(UINT milliseconds) = 0;
};
TimerApi& SystemTimerApi();

// The timer of a run's pauses: a high-resolution waitable timer; where the system refuses one
// (before Windows 10 1803), a plain timer with the system's timer resolution raised to 1 ms for
// as long as this object lives, so that a wait does not last a whole 15.6 ms tick.
class PauseTimer {
public:
    explicit PauseTimer(TimerApi& api = SystemTimerApi());
    ~PauseTimer();
    PauseTimer(const PauseTimer&) = delete;
    PauseTimer& operator=(const PauseTimer&) = delete;

    HANDLE Get() const { return timer_.Get(); }
    bool HighResolution() const { return highResolution_; }
    bool RaisedResolution() const { return raised_; }

private:
    TimerApi& api_;
    bool highResolution_ = false;  // set while timer_ is made: declared before it
    Handle timer_;
    bool raised_ = false;
};

// While it lives, every pause on this thread uses its timer: one timer, and one raised resolution
// where it is needed, for a whole run. Without one, each pause makes its own.
class RunPauseTimer {
public:
    RunPauseTimer();
    ~RunPauseTimer();
    RunPauseTimer(const RunPauseTimer&) = delete;
    RunPauseTimer& operator=(const RunPauseTimer&) = delete;

private:
    PauseTimer timer_;
    PauseTimer* outer_;
};

// PauseClock on the performance counter, its waits on `timer` and the thread's message queue.
class WindowsPauseClock : public PauseClock {
public:
    explicit WindowsPauseClock(PauseTimer& timer) : timer_(timer) {}
    std::int64_t Now() override;
    std::int64_t TicksPerSecond() override;
    void WaitAtMost(std::int64_t ticks) override;
    void GiveWay() override;
    void PumpMessages() override;

private:
    PauseTimer& timer_;
};

// The pause of a run's Pause step: to its deadline, delivering messages meanwhile.
void PauseUntil(std::uint32_t milliseconds);

}  // namespace vorlisk
