#include "engine/core/time/EventScheduler.h"

#include "engine/core/time/TimeManager.h"
#include "engine/core/time/Timer2.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {

// Records every call as (owner tag, timer id).
struct Call {
    int owner;
    int id;
    friend bool operator==(const Call&, const Call&) = default;
};

class Owner : public Timer2 {
public:
    Owner(int tag, std::vector<Call>& log) : tag(tag), log(log) {}
    void OnTimer(int id) override {
        log.push_back({tag, id});
        if (then) then(id);
    }
    int tag;
    std::vector<Call>& log;
    std::function<void(int)> then;
};

class EventSchedulerTest : public ::testing::Test {
protected:
    EventSchedulerTest() {
        platform::SetClock(&clock);
        time = std::make_unique<TimeManager>();
        scheduler = std::make_unique<EventScheduler>();
    }
    ~EventSchedulerTest() override {
        scheduler.reset();
        time.reset();
        platform::SetClock(nullptr);
    }

    // One update as the frame step runs it, after a real gap in milliseconds.
    void Update(uint32_t ms, bool render = true) {
        clock.Advance(int64_t(ms) * 1000);
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
        scheduler->RunClock(kSystemTime);
        if (render) {
            time->AdvanceClock(kGameTime);
            scheduler->RunClock(kGameTime);
        }
    }

    platform::ManualClock clock{1'000'000};
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<EventScheduler> scheduler;
    std::vector<Call> log;
};

TEST_F(EventSchedulerTest, IdsStartAtOneAndOneShotsFireOnceWhenDue) {
    Owner a(1, log);
    EXPECT_EQ(scheduler->Schedule(100, 7, false, &a, kGameTime), 1);
    EXPECT_EQ(scheduler->Schedule(100, 8, false, &a, kGameTime), 2);
    Update(50);
    EXPECT_TRUE(log.empty());
    Update(49);
    EXPECT_TRUE(log.empty());
    Update(1);
    EXPECT_EQ(log, (std::vector<Call>{{1, 7}, {1, 8}}));
    Update(50);
    Update(50);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(scheduler->EventCount(), 0u);
}

TEST_F(EventSchedulerTest, EqualDueTimesFireInInsertionOrder) {
    Owner a(1, log), b(2, log);
    scheduler->Schedule(30, 1, false, &b, kSystemTime);
    scheduler->Schedule(20, 2, false, &a, kSystemTime);
    scheduler->Schedule(30, 3, false, &a, kSystemTime);
    scheduler->Schedule(30, 4, false, &b, kSystemTime);
    Update(40);
    EXPECT_EQ(log, (std::vector<Call>{{1, 2}, {2, 1}, {1, 3}, {2, 4}}));
}

TEST_F(EventSchedulerTest, CancellingALaterEventOfTheSameRunSuppressesIt) {
    Owner a(1, log), b(2, log);
    const int32_t later = scheduler->Schedule(10, 2, false, &b, kSystemTime);
    scheduler->Schedule(10, 3, true, &b, kSystemTime);
    a.then = [&](int) {
        scheduler->Cancel(later);
        b.RemoveTimer(3); // not set through Timer2: nothing to remove
    };
    scheduler->Schedule(5, 1, false, &a, kSystemTime);
    Update(10);
    EXPECT_EQ(log, (std::vector<Call>{{1, 1}, {2, 3}}));
}

TEST_F(EventSchedulerTest, CancelFromACallbackReachesEveryCopyOfARepeatingEvent) {
    Owner a(1, log), b(2, log);
    // Interval 10 on a 50 ms step: the event is due five times in one run.
    const int32_t repeating = scheduler->Schedule(10, 9, true, &b, kSystemTime);
    scheduler->Schedule(10, 1, false, &a, kSystemTime);
    a.then = [&](int) { scheduler->Cancel(repeating); };
    Update(50);
    EXPECT_EQ(log, (std::vector<Call>{{2, 9}, {1, 1}}));
    EXPECT_FALSE(scheduler->IsScheduled(repeating));
}

TEST_F(EventSchedulerTest, RepeatingEventsKeepTheirPhase) {
    Owner a(1, log);
    scheduler->Schedule(20, 5, true, &a, kGameTime);
    Update(15);
    EXPECT_EQ(log.size(), 0u);
    Update(10); // 25: due 20, next 40
    EXPECT_EQ(log.size(), 1u);
    Update(14); // 39
    EXPECT_EQ(log.size(), 1u);
    Update(1); // 40
    EXPECT_EQ(log.size(), 2u);
    // Alone in its queue, an event that fell behind fires once per run: the
    // walk has passed the place where it goes back in.
    Update(50); // 90: due 60, next 80
    EXPECT_EQ(log.size(), 3u);
    Update(0);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(EventSchedulerTest, IntervalZeroRepeatingEventFiresAtEveryRun) {
    Owner a(1, log);
    const int32_t id = scheduler->Schedule(0, 4, true, &a, kSystemTime);
    Update(16);
    Update(0);
    Update(16);
    EXPECT_EQ(log.size(), 3u) << "once per run, also when the clock did not move";
    scheduler->Cancel(id);
    Update(16);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventSchedulerTest, PausedClockHoldsItsEventsWhileTheOtherFires) {
    Owner a(1, log);
    scheduler->Schedule(10, 0, false, &a, kSystemTime);
    scheduler->Schedule(10, 1, false, &a, kGameTime);
    time->SetPaused(kGameTime, true);
    Update(50);
    Update(50);
    EXPECT_EQ(log, (std::vector<Call>{{1, 0}}));
    time->SetPaused(kGameTime, false);
    Update(10);
    EXPECT_EQ(log, (std::vector<Call>{{1, 0}, {1, 1}}));
}

TEST_F(EventSchedulerTest, DelayZeroOnTheGameClockWaitsForRendering) {
    Owner a(1, log);
    Update(50, false);
    scheduler->Schedule(0, 3, false, &a, kGameTime);
    Update(50, false);
    Update(50, false);
    EXPECT_TRUE(log.empty()) << "splash screens: clock 1 is not run";
    Update(16, true);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventSchedulerTest, Timer2SetsReplacesAndForgets) {
    Owner a(1, log);
    a.SetTimer(1, 0.1f, false, kGameTime);
    a.SetTimer(1, 0.2f, false, kGameTime); // replaces the first
    EXPECT_EQ(scheduler->EventCount(), 1u);
    bool stillKnownInCallback = true;
    a.then = [&](int id) { stillKnownInCallback = a.HasTimer(id); };
    Update(50);
    Update(50);
    EXPECT_TRUE(log.empty());
    Update(50);
    Update(50);
    EXPECT_EQ(log, (std::vector<Call>{{1, 1}}));
    EXPECT_FALSE(stillKnownInCallback) << "a one-shot timer is forgotten before its call";
    EXPECT_EQ(a.TimerCount(), 0u);
}

TEST_F(EventSchedulerTest, Timer2RepeatsUntilRemovedAndMayBeSetAgainInItsCallback) {
    Owner a(1, log);
    a.SetTimer(2, 0.02f, true, kSystemTime);
    Update(20);
    Update(20);
    EXPECT_EQ(log.size(), 2u);
    a.RemoveTimer(2);
    Update(40);
    EXPECT_EQ(log.size(), 2u);

    // A one-shot that sets itself again from its callback keeps going.
    a.then = [&](int id) {
        if (log.size() < 5) a.SetTimer(id, 0.01f, false, kSystemTime);
    };
    a.SetTimer(3, 0.01f, false, kSystemTime);
    for (int i = 0; i < 5; ++i) Update(10);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_FALSE(a.HasTimer(3));
}

TEST_F(EventSchedulerTest, Timer2DelayConversion) {
    Owner a(1, log);
    a.SetTimer(1, 0.0299f, false, kSystemTime); // 29.9 ms: truncated to 29
    Update(29);
    EXPECT_EQ(log.size(), 1u);
    a.SetTimer(2, -3.0f, false, kSystemTime); // a negative delay is due at once
    Update(0);
    EXPECT_EQ(log.size(), 2u);
    a.SetTimer(3, 1.0f, false, 2); // no such clock
    a.SetTimer(4, 1.0f, false, -1);
    EXPECT_FALSE(a.HasTimer(3));
    EXPECT_FALSE(a.HasTimer(4));
    EXPECT_EQ(scheduler->EventCount(), 0u);
}

TEST_F(EventSchedulerTest, DeletedOwnerIsNeverCalled) {
    auto doomed = std::make_unique<Owner>(2, log);
    doomed->SetTimer(1, 0.01f, true, kSystemTime);
    doomed->SetTimer(2, 0.01f, false, kSystemTime);
    Owner killer(1, log);
    killer.SetTimer(9, 0.005f, false, kSystemTime);
    killer.then = [&](int) { doomed.reset(); }; // during the run that has its events fired
    Update(10);
    EXPECT_EQ(log, (std::vector<Call>{{1, 9}}));
    EXPECT_EQ(scheduler->EventCount(), 0u);
    Update(10);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventSchedulerTest, RunFromInsideACallbackKeepsTheOuterRun) {
    Owner a(1, log), b(2, log);
    scheduler->Schedule(0, 1, false, &a, kSystemTime);
    const int32_t outerLater = scheduler->Schedule(0, 2, false, &b, kSystemTime);
    scheduler->Schedule(0, 3, false, &b, kGameTime);
    a.then = [&](int) {
        scheduler->RunClock(kGameTime);
        scheduler->Cancel(outerLater);
    };
    Update(0, false);
    EXPECT_EQ(log, (std::vector<Call>{{1, 1}, {2, 3}}));
}

TEST_F(EventSchedulerTest, BadArgumentsScheduleNothing) {
    Owner a(1, log);
    EXPECT_EQ(scheduler->Schedule(10, 0, false, &a, 2), 0);
    EXPECT_EQ(scheduler->Schedule(10, 0, false, nullptr, 0), 0);
    scheduler->Cancel(12345);
    scheduler->RunClock(5);
    EXPECT_EQ(scheduler->EventCount(), 0u);
}

} // namespace
