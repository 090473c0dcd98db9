/*
 * Checks the order in which a StateMachine calls its exit, enter and update hooks, and when a
 * requested state takes effect. RecordingMachine notes each hook call in a list, so one comparison
 * covers both which hooks ran and in what order. Outside an update SetState switches at once;
 * during one the request waits until the update hook has returned.
 */
#include "engine/ui/StateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TolvEngine::StateMachine;

namespace {

// Records every hook call as text; optional actions run inside the hooks.
class RecordingMachine : public StateMachine {
public:
    std::vector<std::string> calls;
    std::function<void(int32_t)> onEnter, onUpdate;

    void OnEnterState(int32_t s) override {
        calls.push_back("enter " + std::to_string(s));
        if (onEnter) onEnter(s);
    }
    void OnExitState(int32_t s) override { calls.push_back("exit " + std::to_string(s)); }
    void OnUpdateState(int32_t s) override {
        calls.push_back("update " + std::to_string(s));
        if (onUpdate) onUpdate(s);
    }
};

using Calls = std::vector<std::string>;

TEST(StateMachine, NewMachineEntersNothing) {
    RecordingMachine m;
    EXPECT_EQ(m.GetState(), 0);
    EXPECT_EQ(m.GetPreviousState(), 0);
    EXPECT_TRUE(m.calls.empty());
}

TEST(StateMachine, UpdateWithoutRequestOnlyUpdates) {
    RecordingMachine m;
    m.SetState(2);
    m.calls.clear();
    m.Update();
    EXPECT_EQ(m.calls, (Calls{"update 2"}));
    EXPECT_EQ(m.GetState(), 2);
}

TEST(StateMachine, SetStateOutsideUpdateTransitionsAtOnce) {
    RecordingMachine m;
    m.SetState(3);
    EXPECT_EQ(m.calls, (Calls{"exit 0", "enter 3"}));
    EXPECT_EQ(m.GetState(), 3);
    EXPECT_EQ(m.GetPreviousState(), 0);
    // The same state again leaves and re-enters it.
    m.calls.clear();
    m.SetState(3);
    EXPECT_EQ(m.calls, (Calls{"exit 3", "enter 3"}));
    EXPECT_EQ(m.GetPreviousState(), 3);
}

TEST(StateMachine, RequestsDuringUpdateWaitAndOnlyTheLastCounts) {
    RecordingMachine m;
    m.SetState(1);
    m.calls.clear();
    // One request is held at a time: 6 replaces 5, so state 5 is neither entered nor left.
    m.onUpdate = [&](int32_t) {
        m.SetState(5);
        m.SetState(6);
        EXPECT_EQ(m.GetState(), 1); // nothing happens inside the update
    };
    m.Update();
    EXPECT_EQ(m.calls, (Calls{"update 1", "exit 1", "enter 6"}));
    EXPECT_EQ(m.GetState(), 6);
    EXPECT_EQ(m.GetPreviousState(), 1);
}

TEST(StateMachine, RequestForCurrentStateDuringUpdateIsDropped) {
    RecordingMachine m;
    m.SetState(4);
    m.calls.clear();
    // Differs from a call outside an update, where asking for the current state leaves and
    // re-enters it.
    m.onUpdate = [&](int32_t s) { m.SetState(s); };
    m.Update();
    EXPECT_EQ(m.calls, (Calls{"update 4"}));
}

TEST(StateMachine, RequestFromEnterHandlerNestsInsideTheTransition) {
    RecordingMachine m;
    m.onEnter = [&](int32_t s) {
        // The inner SetState runs to its end before the outer one returns. The outer call must not
        // write the states again afterwards, or the result would be 1 with previous state 0.
        if (s == 1) m.SetState(2);
    };
    m.SetState(1);
    EXPECT_EQ(m.calls, (Calls{"exit 0", "enter 1", "exit 1", "enter 2"}));
    EXPECT_EQ(m.GetState(), 2);
    EXPECT_EQ(m.GetPreviousState(), 1);
}

} // namespace
