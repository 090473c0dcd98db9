/*
 * Takes the storm popup through its running and flashing states by hand. Step() runs the delays
 * down and the separate state machine Update() acts on them, so a state is checked after both. The
 * flash still holds at 0.9 seconds and is over by 1.1.
 */
#include "game/scenes/popups/LightingLSpopup.h"

#include <gtest/gtest.h>

namespace {

TEST(LightingLSpopupTest, ThunderAtAThirdThenFlashForOneSecond) {
    LightingLSpopup popup;
    popup.Init(u"storm_spopup");
    popup.Activate();
    popup.StateMachine::Update();
    EXPECT_EQ(popup.GetState(), LightingLSpopup::kRunning);
    popup.Step(0.0f);
    const float wait = popup.GetDelay();
    EXPECT_TRUE(wait == 0.5f || (wait >= 2.0f && wait <= 6.0f));
    EXPECT_FLOAT_EQ(popup.GetThunderDelay(), wait / 3.0f);
    popup.Step(wait + 0.01f);
    EXPECT_LT(popup.GetThunderDelay(), 0.0f);
    popup.StateMachine::Update();
    EXPECT_EQ(popup.GetState(), LightingLSpopup::kFlashing);
    popup.Step(0.9f);
    popup.StateMachine::Update();
    EXPECT_EQ(popup.GetState(), LightingLSpopup::kFlashing);
    popup.Step(0.2f);
    popup.StateMachine::Update();
    EXPECT_EQ(popup.GetState(), LightingLSpopup::kRunning);
}

}  // namespace
