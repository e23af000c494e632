// A pause ends at its deadline, never before; it delivers messages first and after every wait, each
// wait asks only for what is left but the last millisecond, and that millisecond is yielded away.
#include <gtest/gtest.h>

#include <vector>

#include "engine/run/pause_deadline.h"

namespace vorlisk {
namespace {

// A clock whose waits pass the time they are asked for, or less where a message "arrives".
struct FakeClock : PauseClock {
    std::int64_t now = 5000;
    std::int64_t perSecond = 10'000'000;
    std::vector<std::int64_t> early;  // how much each wait passes instead; then as asked
    std::vector<std::int64_t> waits;
    int giveWays = 0;  // each passes 2,500 ticks (a quarter of a millisecond)
    int pumps = 0;

    std::int64_t Now() override { return now; }
    std::int64_t TicksPerSecond() override { return perSecond; }
    void WaitAtMost(std::int64_t ticks) override {
        waits.push_back(ticks);
        const std::size_t i = waits.size() - 1;
        now += i < early.size() ? early[i] : ticks;
    }
    void GiveWay() override {
        ++giveWays;
        now += 2'500;
    }
    void PumpMessages() override { ++pumps; }
};

TEST(PauseDeadline, TicksAreRoundedUpAndNeverOverflow) {
    struct Case {
        std::uint32_t milliseconds;
        std::int64_t perSecond, ticks;
    };
    const Case cases[] = {
        {0, 10'000'000, 0},
        {1, 10'000'000, 10'000},
        {25, 3'579'545, 89'489},  // 89488.6: rounded up
        {1, 1'000, 1},
        {1, 3, 1},                // a third of a tick is still a tick
        {4'294'967'295u, 10'000'000, 42'949'672'950'000},
    };
    for (const Case& c : cases) EXPECT_EQ(PauseTicks(c.milliseconds, c.perSecond), c.ticks) << c.milliseconds;
}

TEST(PauseDeadline, WaitsForWhatIsLeftButTheLastMillisecondWhichItYields) {
    FakeClock clock;
    PauseUntilDeadline(clock, 100);
    EXPECT_EQ(clock.now, 5000 + 1'000'000);
    EXPECT_EQ(clock.waits, (std::vector<std::int64_t>{990'000}));
    EXPECT_EQ(clock.giveWays, 4);
    EXPECT_EQ(clock.pumps, 6);  // before the wait, after it and after each yield

    FakeClock short_;
    PauseUntilDeadline(short_, 1);  // a pause of one millisecond only yields
    EXPECT_TRUE(short_.waits.empty());
    EXPECT_EQ(short_.now, 5000 + 10'000);
}

TEST(PauseDeadline, AMessageEndsAWaitEarlyAndThePauseGoesOn) {
    FakeClock clock;
    clock.early = {300'000, 0, 650'000};
    PauseUntilDeadline(clock, 100);
    EXPECT_EQ(clock.now, 5000 + 1'000'000);
    EXPECT_EQ(clock.waits, (std::vector<std::int64_t>{990'000, 690'000, 690'000, 40'000}));
    EXPECT_EQ(clock.pumps, 9);
}

TEST(PauseDeadline, AZeroPauseStillDeliversTheMessagesOnce) {
    FakeClock clock;
    PauseUntilDeadline(clock, 0);
    EXPECT_TRUE(clock.waits.empty());
    EXPECT_EQ(clock.giveWays, 0);
    EXPECT_EQ(clock.pumps, 1);
}

// A wait that overshoots (a coarse timer) ends the pause at once: no second wait.
TEST(PauseDeadline, AnOvershootingWaitEndsThePause) {
    FakeClock clock;
    clock.early = {1'156'000};
    PauseUntilDeadline(clock, 100);
    EXPECT_EQ(clock.waits.size(), 1u);
    EXPECT_EQ(clock.giveWays, 0);
    EXPECT_EQ(clock.pumps, 2);
}

}  // namespace
}  // namespace vorlisk
