// The timer of a run's pauses: the high-resolution timer where the system gives one, otherwise a
// plain timer with the resolution raised for the timer's life and lowered once after; and a real
// pause that never ends before its deadline.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/windows/system/pause_clock.h"

namespace vorlisk {
namespace {

struct FakeTimerApi : TimerApi {
    bool refuseHighResolution = false;
    bool refuseAll = false;
    bool refusePeriod = false;
    std::vector<DWORD> created;
    std::vector<UINT> begun, ended;

    HANDLE CreateTimer(DWORD flags) override {
        created.push_back(flags);
        if (refuseAll || (refuseHighResolution && flags != 0)) return nullptr;
        return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    bool BeginPeriod(UINT milliseconds) override {
        begun.push_back(milliseconds);
        return !refusePeriod;
    }
    void EndPeriod(UINT milliseconds) override { ended.push_back(milliseconds); }
};

TEST(PauseTimer, ChoosesTheHighResolutionTimerOrRaisesTheResolutionForItsLife) {
    struct Case {
        const char* name;
        bool refuseHighResolution, refuseAll, refusePeriod;
        std::vector<DWORD> created;
        bool highResolution, hasTimer;
        std::vector<UINT> begun, ended;
    };
    const Case cases[] = {
        {"high resolution", false, false, false, {2}, true, true, {}, {}},
        {"flag refused", true, false, false, {2, 0}, false, true, {1}, {1}},
        {"flag and period refused", true, false, true, {2, 0}, false, true, {1}, {}},
        {"no timer at all", false, true, false, {2, 0}, false, false, {1}, {1}},
    };
    for (const Case& c : cases) {
        FakeTimerApi api;
        api.refuseHighResolution = c.refuseHighResolution;
        api.refuseAll = c.refuseAll;
        api.refusePeriod = c.refusePeriod;
        {
            PauseTimer timer(api);
            EXPECT_EQ(timer.HighResolution(), c.highResolution) << c.name;
            EXPECT_EQ(timer.Get() != nullptr, c.hasTimer) << c.name;
            EXPECT_TRUE(api.ended.empty()) << c.name;  // lowered only when the timer ends
            // Every pause of its life waits on it, and ends at its deadline.
            WindowsPauseClock clock(timer);
            const std::int64_t start = clock.Now();
            PauseUntilDeadline(clock, 5);
            EXPECT_GE(clock.Now() - start, PauseTicks(5, clock.TicksPerSecond())) << c.name;
        }
        EXPECT_EQ(api.created, c.created) << c.name;
        EXPECT_EQ(api.begun, c.begun) << c.name;
        EXPECT_EQ(api.ended, c.ended) << c.name;
    }
}

// The real pause, with and without a run's timer: never shorter than asked, a message posted
// meanwhile is delivered.
TEST(PauseTimer, ARealPauseEndsAtItsDeadlineAndDeliversMessages) {
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    for (const bool inRun : {false, true}) {
        std::optional<RunPauseTimer> run;
        if (inRun) run.emplace();
        PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
        QueryPerformanceCounter(&before);
        PauseUntil(30);
        QueryPerformanceCounter(&after);
        run.reset();
        EXPECT_GE(after.QuadPart - before.QuadPart, PauseTicks(30, frequency.QuadPart)) << inRun;
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE)) << "the pause left its message waiting";
    }
}

}  // namespace
}  // namespace vorlisk
