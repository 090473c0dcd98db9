/*
 * Checks when the frame timer calls an update due and how it measures the frame rate, on a manual
 * clock of a million ticks a second. Poll decides whether one update is due and moves the engine's
 * time on by one period, while EndFrame measures the time between frames. A test advances the
 * clock first and then calls the timer.
 */
#include "engine/core/FrameTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is replaced before Init, so that the timer's base is taken from it.
        platform::SetClock(&clock);
        timer.Init();
    }
    void TearDown() override { platform::SetClock(nullptr); }

    platform::ManualClock clock{1'000'000};
    FrameTimer timer;
};

TEST_F(FrameTimerTest, PeriodIsASixtiethAndExactlyOnePeriodIsNotDue) {
    EXPECT_EQ(timer.Period(), 16666);
    clock.Advance(16666);
    timer.Poll();
    EXPECT_FALSE(timer.IsUpdateDue());
    clock.Advance(1);
    timer.Poll();
    EXPECT_TRUE(timer.IsUpdateDue());
    EXPECT_EQ(timer.EngineTicks(), 16666);
}

TEST_F(FrameTimerTest, CatchesUpOneUpdatePerPollAfterNineSeconds) {
    // The loop's bound only stops a timer that would stay due for good.
    clock.Advance(9'000'000);
    int updates = 0;
    for (int i = 0; i < 1000; ++i) {
        timer.Poll();
        if (!timer.IsUpdateDue()) break;
        ++updates;
    }
    // 9 s is 540.02 periods: every poll catches up one until less than a period is left.
    EXPECT_EQ(updates, 540);
    // 540 periods make 8,999,640 ticks, so 360 are left over, too few for another update.
    EXPECT_EQ(timer.EngineTicks(), 540 * 16666);
}

TEST_F(FrameTimerTest, ResynchronisesAfterElevenSecondsWithoutABurst) {
    clock.Advance(11'000'000);
    timer.Poll();
    EXPECT_FALSE(timer.IsUpdateDue());
    EXPECT_EQ(timer.EngineTicks(), 0);
    clock.Advance(16667);
    timer.Poll();
    EXPECT_TRUE(timer.IsUpdateDue());
    timer.Poll();
    EXPECT_FALSE(timer.IsUpdateDue());
}

TEST_F(FrameTimerTest, EndFrameKeepsRateHistoryAndSlowTime) {
    for (int i = 0; i < 40; ++i) {
        clock.Advance(100'000); // 10 frames a second: below the 12 fps threshold
        timer.EndFrame();
    }
    EXPECT_EQ(timer.FrameRateHistory().size(), FrameTimer::kHistory);
    EXPECT_NEAR(timer.FrameRate(), 10.0, 1e-9);
    EXPECT_NEAR(timer.SlowTime(), 4.0, 1e-9);

    clock.Advance(10); // a tiny frame is counted as 0.001 s
    timer.EndFrame();
    EXPECT_DOUBLE_EQ(timer.FrameRate(), 1.0 / double(0.001f));
    // One frame above the threshold sets the slow time back to zero.
    EXPECT_EQ(timer.SlowTime(), 0.0);

    clock.Advance(5'000'000); // a long one as 1 s
    timer.EndFrame();
    EXPECT_DOUBLE_EQ(timer.FrameRate(), 1.0);
}

TEST_F(FrameTimerTest, ResetBaseForgetsBlockedTime) {
    clock.Advance(5'000'000);
    // Without this the five seconds would leave about 300 updates to catch up.
    timer.ResetBase();
    clock.Advance(16666);
    timer.Poll();
    EXPECT_FALSE(timer.IsUpdateDue());
}

} // namespace
