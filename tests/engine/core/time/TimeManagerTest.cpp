#include "engine/core/time/TimeManager.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace TolvEngine;

namespace {

class TimeManagerTest : public ::testing::Test {
protected:
    TimeManagerTest() {
        clock.Set(123'456'789); // the clock's origin is arbitrary
        platform::SetClock(&clock);
        time = std::make_unique<TimeManager>();
    }
    ~TimeManagerTest() override { platform::SetClock(nullptr); }

    // One update after a real gap of the given milliseconds.
    void Update(uint32_t ms, bool render = true) {
        clock.Advance(int64_t(ms) * 1000);
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
        if (render) time->AdvanceClock(kGameTime);
    }

    platform::ManualClock clock{1'000'000};
    std::unique_ptr<TimeManager> time;
};

TEST_F(TimeManagerTest, ClocksStartAtZeroAndAreNamedForScripts) {
    EXPECT_EQ(TimeManager::GetInstance(), time.get());
    for (int c : {kSystemTime, kGameTime}) {
        EXPECT_EQ(time->GetTime(c), 0u);
        EXPECT_EQ(time->GetStep(c), 0u);
        EXPECT_FALSE(time->IsPaused(c));
        EXPECT_EQ(time->GetClock(c).speed, 1.0f);
    }
    ASSERT_EQ(TimeManager::kScriptConstants.size(), 2u);
    EXPECT_EQ(std::string(TimeManager::kScriptConstants[0].name), "SYSTEM_TIME");
    EXPECT_EQ(TimeManager::kScriptConstants[0].value, 0);
    EXPECT_EQ(std::string(TimeManager::kScriptConstants[1].name), "GAME_TIME");
    EXPECT_EQ(TimeManager::kScriptConstants[1].value, 1);
    time.reset();
    EXPECT_EQ(TimeManager::GetInstance(), nullptr);
}

TEST_F(TimeManagerTest, StepsFollowRealTimeCappedAt50ms) {
    struct Case {
        uint32_t gapMs, stepMs;
    };
    const Case cases[] = {{16, 16}, {0, 0}, {50, 50}, {51, 50}, {200, 50}};
    uint32_t total = 0;
    for (const Case& c : cases) {
        Update(c.gapMs);
        total += c.stepMs;
        for (int k : {kSystemTime, kGameTime}) {
            EXPECT_EQ(time->GetStep(k), c.stepMs) << "gap " << c.gapMs;
            EXPECT_FLOAT_EQ(time->GetStepSeconds(k), c.stepMs / 1000.0f);
            EXPECT_EQ(time->GetTime(k), total);
        }
    }
}

TEST_F(TimeManagerTest, GameClockStandsStillWithoutRendering) {
    Update(20, false);
    Update(20, false);
    EXPECT_EQ(time->GetTime(kSystemTime), 40u);
    EXPECT_EQ(time->GetTime(kGameTime), 0u);
    Update(20, true);
    EXPECT_EQ(time->GetTime(kSystemTime), 60u);
    EXPECT_EQ(time->GetTime(kGameTime), 20u);
}

TEST_F(TimeManagerTest, PausedClockHoldsItsTime) {
    Update(10);
    time->SetPaused(kSystemTime, true);
    time->SetPaused(kGameTime, true);
    Update(30);
    for (int c : {kSystemTime, kGameTime}) {
        EXPECT_EQ(time->GetStep(c), 0u);
        EXPECT_EQ(time->GetStepSeconds(c), 0.0f);
        EXPECT_EQ(time->GetTime(c), 10u);
        EXPECT_EQ(time->GetClock(c).previous, 0u) << "previous stays while paused";
    }
    time->SetPaused(kGameTime, false);
    Update(30);
    EXPECT_EQ(time->GetTime(kSystemTime), 10u);
    EXPECT_EQ(time->GetTime(kGameTime), 40u) << "resumes with the last gap only";
}

TEST_F(TimeManagerTest, SpeedScalesTheCappedStep) {
    ASSERT_TRUE(time->SetSpeed(kGameTime, 2.0f));
    ASSERT_TRUE(time->SetSpeed(kSystemTime, 0.5f));
    Update(200);
    EXPECT_EQ(time->GetStep(kGameTime), 100u);
    EXPECT_EQ(time->GetStep(kSystemTime), 25u);
    Update(15);
    EXPECT_EQ(time->GetStep(kSystemTime), 7u) << "truncated toward zero";
    EXPECT_FALSE(time->SetSpeed(kGameTime, -1.0f));
    EXPECT_FALSE(time->SetSpeed(kGameTime, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(time->GetClock(kGameTime).speed, 2.0f);
}

TEST_F(TimeManagerTest, MillisecondClockWrapsAt32Bits) {
    clock.Set(int64_t(0xFFFFFFFFull) * 1000 + 5'000); // 4,294,967,295 ms + 5 ms
    const uint32_t before = time->MillisecondClock();
    time->UpdateRealTime();
    clock.Advance(10'000);
    time->UpdateRealTime();
    EXPECT_EQ(time->MillisecondClock(), before + 10u);
    EXPECT_EQ(time->GetStep(TimeManager::kRealTimeBase), 10u) << "the step is taken across the wrap";
}

TEST_F(TimeManagerTest, OtherClockNumbersAreIgnored) {
    time->AdvanceClock(2);
    time->AdvanceClock(-1);
    time->SetPaused(7, true);
    EXPECT_EQ(time->GetTime(9), 0u);
    EXPECT_FALSE(time->IsPaused(7));
}

} // namespace
