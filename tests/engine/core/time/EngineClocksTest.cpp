// The frame step drives the timers and clocks in the order of one update.
#include "engine/core/EngineManager.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/time/EventScheduler.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/core/time/ITimerListener.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/time/Timer2.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/NullGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace TolvEngine;

namespace {

std::vector<std::string> g_order;

class Game : public tolvtest::NullGame {
public:
    void Update() override { g_order.push_back("game"); }
};

class Ticker : public ITimerListener {
public:
    void OnTimer(InstanceHandle) override { g_order.push_back("frame timer"); }
};

class ClockEvents : public Timer2 {
public:
    void OnTimer(int id) override { g_order.push_back(id == 0 ? "clock 0" : "clock 1"); }
};

class EngineClocksTest : public ::testing::Test {
protected:
    EngineClocksTest() : cwd(std::filesystem::current_path()) {
        g_order.clear();
        platform::SetClock(&clock);
        // Start-up reads the per-user settings.
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    }
    ~EngineClocksTest() override {
        engine.Shutdown();
        platform::SetClock(nullptr);
        std::filesystem::current_path(cwd);
        unsetenv("XDG_DATA_HOME");
    }
    // Steps until one update has run.
    void Update(bool render) {
        for (int i = 0; i < 100; ++i) {
            clock.Advance(1000);
            engine.Step(render);
            if (engine.UpdatesThisStep() > 0) return;
        }
        FAIL() << "no update ran";
    }

    std::filesystem::path cwd;
    tolvtest::TempDir dataHome;
    platform::ManualClock clock{1'000'000};
    Game game;
    EngineManager engine;
};

TEST_F(EngineClocksTest, ServicesExistForTheRunAndGoAtShutdown) {
    ASSERT_TRUE(engine.Init(StartupConfig{}, &game));
    EXPECT_EQ(FrameTimers::GetInstance(), engine.GetFrameTimers());
    EXPECT_EQ(TimeManager::GetInstance(), engine.GetTimeManager());
    EXPECT_EQ(EventScheduler::GetInstance(), engine.GetEventScheduler());
    EXPECT_EQ(ResourceManager::GetInstance(), engine.GetResourceManager());
    EXPECT_NE(engine.GetResourceManager(), nullptr);
    engine.Shutdown();
    EXPECT_EQ(FrameTimers::GetInstance(), nullptr);
    EXPECT_EQ(TimeManager::GetInstance(), nullptr);
    EXPECT_EQ(EventScheduler::GetInstance(), nullptr);
    EXPECT_EQ(ResourceManager::GetInstance(), nullptr);
}

TEST_F(EngineClocksTest, GameClockAdvancesOnlyWhenRendering) {
    ASSERT_TRUE(engine.Init(StartupConfig{}, &game));
    TimeManager* time = engine.GetTimeManager();
    Update(false);
    Update(false);
    EXPECT_GT(time->GetTime(kSystemTime), 0u);
    EXPECT_EQ(time->GetTime(kGameTime), 0u);
    const uint32_t before = time->GetTime(kSystemTime);
    Update(true);
    EXPECT_GT(time->GetTime(kSystemTime), before);
    EXPECT_EQ(time->GetTime(kGameTime), time->GetStep(kSystemTime));
}

TEST_F(EngineClocksTest, OneUpdateRunsTimersThenClockZeroThenClockOneThenTheGame) {
    ASSERT_TRUE(engine.Init(StartupConfig{}, &game));
    Ticker ticker;
    ClockEvents events;
    engine.GetFrameTimers()->AddTimer(&ticker, 1.0f / 60.0f);
    events.SetTimer(1, 0.0f, true, kGameTime);
    events.SetTimer(0, 0.0f, true, kSystemTime);
    Update(false);
    Update(false);
    Update(true);
    const std::vector<std::string> expected{"frame timer", "clock 0",     "frame timer", "clock 0",
                                            "frame timer", "clock 0",     "clock 1",     "game"};
    EXPECT_EQ(g_order, expected);
}

} // namespace
