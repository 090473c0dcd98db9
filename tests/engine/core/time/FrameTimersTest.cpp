#include "engine/core/time/FrameTimers.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/time/ITimerListener.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {

class Listener : public ITimerListener {
public:
    void OnTimer(InstanceHandle timer) override {
        fired.push_back(timer);
        if (then) then(timer);
    }
    std::vector<InstanceHandle> fired;
    std::function<void(InstanceHandle)> then;
};

class FrameTimersTest : public ::testing::Test {
protected:
    // 600,000 ticks a second: the period (10,000 ticks) divides whole seconds.
    FrameTimersTest() {
        platform::SetClock(&clock);
        frameTimer.Init();
    }
    ~FrameTimersTest() override { platform::SetClock(nullptr); }

    // Advances engine time by one period without an update.
    void Poll() {
        clock.Advance(frameTimer.Period() + 1);
        frameTimer.Poll();
        ASSERT_TRUE(frameTimer.IsUpdateDue());
    }
    // One update: engine time moves one period, then the timers run.
    void Update(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Poll();
            timers.Update();
        }
    }

    platform::ManualClock clock{600'000};
    FrameTimer frameTimer;
    FrameTimers timers;
};

TEST_F(FrameTimersTest, SmallestAcceptedDelay) {
    Listener listener;
    EXPECT_TRUE(timers.AddTimer(&listener, 0.00009f).IsEmpty());
    EXPECT_EQ(timers.PendingCount(), 0u);
    const InstanceHandle h = timers.AddTimer(&listener, 0.0001f);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(timers.PendingCount(), 1u);
    EXPECT_TRUE(timers.AddTimer(&listener, -1.0f).IsEmpty());
    EXPECT_TRUE(timers.AddTimer(&listener, std::numeric_limits<float>::quiet_NaN()).IsEmpty());
    EXPECT_TRUE(timers.AddTimer(nullptr, 1.0f).IsEmpty());
}

TEST_F(FrameTimersTest, HalfSecondTimerFiresEvery30Updates) {
    Listener listener;
    const InstanceHandle h = timers.AddTimer(&listener, 0.5f);
    Update(29);
    EXPECT_TRUE(listener.fired.empty());
    Update(1);
    ASSERT_EQ(listener.fired.size(), 1u);
    EXPECT_EQ(listener.fired[0], h);
    Update(29);
    EXPECT_EQ(listener.fired.size(), 1u);
    Update(1);
    EXPECT_EQ(listener.fired.size(), 2u);
    Update(60);
    EXPECT_EQ(listener.fired.size(), 4u);
}

TEST_F(FrameTimersTest, MissedPeriodsAreCaughtUpInOneUpdate) {
    Listener listener;
    timers.AddTimer(&listener, 0.05f); // three periods
    for (int i = 0; i < 9; ++i) Poll();
    timers.Update();
    EXPECT_EQ(listener.fired.size(), 3u);
    Update(2);
    EXPECT_EQ(listener.fired.size(), 3u) << "counting restarts at the update that fired";
    Update(1);
    EXPECT_EQ(listener.fired.size(), 4u);
}

TEST_F(FrameTimersTest, NoUpdatesMeansNoEngineTime) {
    Listener listener;
    timers.AddTimer(&listener, 0.5f);
    Update(10);
    clock.Advance(600'000 * 5); // the game was blocked for 5 s without updates
    frameTimer.ResetBase();
    Update(19);
    EXPECT_TRUE(listener.fired.empty());
    Update(1);
    EXPECT_EQ(listener.fired.size(), 1u);
}

TEST_F(FrameTimersTest, CancelledTimerGoesAtTheNextUpdate) {
    Listener listener;
    const InstanceHandle h = timers.AddTimer(&listener, 0.1f);
    EXPECT_TRUE(timers.CancelTimer(h));
    EXPECT_TRUE(h.IsValid()) << "the record stays until the next update";
    Update(100);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(timers.PendingCount(), 0u);
    EXPECT_TRUE(listener.fired.empty());
    EXPECT_FALSE(timers.CancelTimer(h));
}

TEST_F(FrameTimersTest, CancellingInsideTheCallbackStopsTheCatchUp) {
    Listener listener;
    listener.then = [&](InstanceHandle t) { timers.CancelTimer(t); };
    timers.AddTimer(&listener, 1.0f / 60.0f);
    for (int i = 0; i < 5; ++i) Poll();
    timers.Update();
    EXPECT_EQ(listener.fired.size(), 1u);
    Update(5);
    EXPECT_EQ(listener.fired.size(), 1u);
    EXPECT_EQ(timers.PendingCount(), 0u);
}

TEST_F(FrameTimersTest, TimersAddedFromACallbackJoinAfterThePass) {
    Listener first, added;
    InstanceHandle addedHandle;
    first.then = [&](InstanceHandle t) {
        addedHandle = timers.AddTimer(&added, 1.0f / 60.0f);
        EXPECT_EQ(timers.PendingCount(), 2u);
        timers.CancelTimer(t);
    };
    timers.AddTimer(&first, 1.0f / 60.0f);
    Update(1);
    EXPECT_EQ(first.fired.size(), 1u);
    EXPECT_TRUE(added.fired.empty()) << "not run in the pass that added it";
    Update(1);
    ASSERT_EQ(added.fired.size(), 1u);
    EXPECT_EQ(added.fired[0], addedHandle);
}

TEST_F(FrameTimersTest, PendingTimersFireLastAddedFirst) {
    std::vector<int> order;
    Listener a, b;
    a.then = [&](InstanceHandle) { order.push_back(1); };
    b.then = [&](InstanceHandle) { order.push_back(2); };
    timers.AddTimer(&a, 0.1f);
    timers.AddTimer(&b, 0.1f);
    Update(6);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(FrameTimersTest, DeletedListenerIsNeverCalled) {
    auto doomed = std::make_unique<Listener>();
    Listener other;
    const InstanceHandle h = timers.AddTimer(doomed.get(), 0.1f);
    // A listener deleted from another's callback in the same pass.
    other.then = [&](InstanceHandle) { doomed.reset(); };
    timers.AddTimer(&other, 0.1f);
    Update(6);
    EXPECT_EQ(other.fired.size(), 1u);
    EXPECT_FALSE(doomed);
    Update(20);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(timers.PendingCount(), 1u);
}

TEST_F(FrameTimersTest, ReleaseDropsEverythingWithoutCallbacks) {
    Listener listener;
    for (int i = 0; i < 3; ++i) timers.AddTimer(&listener, 0.1f);
    timers.Release();
    EXPECT_EQ(timers.PendingCount(), 0u);
    Update(10);
    EXPECT_TRUE(listener.fired.empty());
}

TEST(FrameTimersAlone, WithoutAFrameTimerNothingIsAdded) {
    FrameTimers timers;
    Listener listener;
    EXPECT_TRUE(timers.AddTimer(&listener, 1.0f).IsEmpty());
}

} // namespace
