#include "game/scenes/popups/LadyLSpopup.h"

#include <gtest/gtest.h>

namespace {

TEST(LadyLSpopupTest, FirstDelayIsDrawnAtConstructionAndRunsDown) {
    LadyLSpopup popup;
    popup.Init(u"lady_spopup");
    EXPECT_GE(popup.GetDelay(), 2.0f);
    EXPECT_LE(popup.GetDelay(), 4.0f);
    EXPECT_TRUE(popup.IsMouseEating());
    EXPECT_EQ(popup.GetPopupType(), kPopupLS);
    const float before = popup.GetDelay();
    popup.Step(0.5f);
    EXPECT_FLOAT_EQ(popup.GetDelay(), before - 0.5f);
    // Past zero: the delay is reset, and the next step draws a fresh one.
    popup.Step(10.0f);
    EXPECT_EQ(popup.GetDelay(), -1.0f);
    popup.Step(0.0f);
    EXPECT_GE(popup.GetDelay(), 4.0f);
    EXPECT_LE(popup.GetDelay(), 10.0f);
}

}  // namespace
