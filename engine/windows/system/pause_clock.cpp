/*
 * Builds the timer a pause waits on and the clock that waits on it. A PauseTimer first asks for a
 * high-resolution waitable timer; when refused, it takes a plain one and raises the system timer
 * resolution to 1 ms until it is destroyed. A RunPauseTimer publishes its timer to the thread
 * through runTimer, so every PauseUntil on that thread shares it; without one, each pause builds
 * its own. WindowsPauseClock feeds PauseUntilDeadline performance-counter ticks and waits on the
 * timer and the message queue together.
 */
#include "engine/windows/system/pause_clock.h"

#include "engine/windows/base/message_pump.h"

namespace vorlisk {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Defined here only when windows.h does not already define it.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

using TimePeriodFunction = UINT(WINAPI*)(UINT);

class SystemTimer : public TimerApi {
public:
    HANDLE CreateTimer(DWORD flags) override {
        return CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_MODIFY_STATE | SYNCHRONIZE);
    }
    bool BeginPeriod(UINT milliseconds) override {
        const auto begin = Function("timeBeginPeriod");
        return begin && begin(milliseconds) == 0 /*TIMERR_NOERROR*/;
    }
    void EndPeriod(UINT milliseconds) override {
        if (const auto end = Function("timeEndPeriod")) end(milliseconds);
    }

private:
    // winmm from the System folder only, loaded at the first need and kept for the program's life.
    static TimePeriodFunction Function(const char* name) {
        // Loaded once, by the first caller. The handle is never freed, so the looked-up functions
        // stay valid.
        static const HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return winmm ? reinterpret_cast<TimePeriodFunction>(reinterpret_cast<void*>(GetProcAddress(winmm, name)))
                     : nullptr;
    }
};

// The timer of the innermost RunPauseTimer alive on this thread, or null when none is.
thread_local PauseTimer* runTimer = nullptr;

// highResolution reports which kind was made. The result is null when both requests are refused.
HANDLE CreatePauseTimer(TimerApi& api, bool& highResolution) {
    if (const HANDLE timer = api.CreateTimer(CREATE_WAITABLE_TIMER_HIGH_RESOLUTION)) {
        highResolution = true;
        return timer;
    }
    highResolution = false;
    return api.CreateTimer(0);
}

}  // namespace

TimerApi& SystemTimerApi() {
    static SystemTimer api;
    return api;
}

PauseTimer::PauseTimer(TimerApi& api) : api_(api), timer_(CreatePauseTimer(api, highResolution_)) {
    // The resolution is raised only for a plain timer, or when no timer could be made. raised_
    // records whether the raise took, so the destructor ends only a period that was begun.
    if (!highResolution_) raised_ = api_.BeginPeriod(1);
}

PauseTimer::~PauseTimer() {
    if (raised_) api_.EndPeriod(1);
}

// Keeps the outer timer so that nested RunPauseTimers restore it on destruction. This needs them
// destroyed in reverse order on the same thread.
RunPauseTimer::RunPauseTimer() : outer_(runTimer) { runTimer = &timer_; }

RunPauseTimer::~RunPauseTimer() { runTimer = outer_; }

std::int64_t WindowsPauseClock::Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::int64_t WindowsPauseClock::TicksPerSecond() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

void WindowsPauseClock::WaitAtMost(std::int64_t ticks) {
    // Due times are relative when negative, in 100 ns units; rounded up so the wait is not short.
    const std::int64_t perSecond = TicksPerSecond();
    // Whole seconds and the remainder are converted apart, so that ticks × 10,000,000 cannot
    // overflow. For example, with 3 ticks per second and ticks = 4: 1 s gives 10,000,000, and (1 ×
    // 10,000,000 + 2) / 3 = 3,333,334, for 13,333,334 in all.
    const std::int64_t hundredNs = ticks / perSecond * 10'000'000 + (ticks % perSecond * 10'000'000 + perSecond - 1) / perSecond;
    LARGE_INTEGER due;
    due.QuadPart = -hundredNs;
    const HANDLE timer = timer_.Get();
    // With MWMO_INPUTAVAILABLE, input already in the queue also ends the wait, so this can return
    // before the due time.
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
        MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_FAILED)
        return;
    // No timer to wait on: a short sleep keeps the loop from spinning; the deadline still decides.
    SleepEx(1, FALSE);
}

void WindowsPauseClock::GiveWay() { SwitchToThread(); }

void WindowsPauseClock::PumpMessages() { vorlisk::PumpMessages(); }

void PauseUntil(std::uint32_t milliseconds) {
    if (runTimer) {
        WindowsPauseClock clock(*runTimer);
        PauseUntilDeadline(clock, milliseconds);
        return;
    }
    // A timer for this pause alone, with its own resolution raise when one is needed.
    PauseTimer own;
    WindowsPauseClock clock(own);
    PauseUntilDeadline(clock, milliseconds);
}

}  // namespace vorlisk
