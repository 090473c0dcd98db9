#include "game/scenes/popups/BagsLSpopup.h"

#include <gtest/gtest.h>

namespace {

TEST(BagsLSpopupTest, DrawsItsWaitThenResetsIt) {
    BagsLSpopup popup;
    popup.Init(u"bags_spopup");
    EXPECT_EQ(popup.GetDelay(), -1.0f);
    popup.Step(0.1f);
    EXPECT_GE(popup.GetDelay(), 5.0f * 0.85f);
    EXPECT_LE(popup.GetDelay(), 7.0f * 0.85f);
    // No bags: the draw finds nothing and the wait starts over.
    popup.Step(10.0f);
    EXPECT_EQ(popup.GetDelay(), -1.0f);
    EXPECT_EQ(popup.GetBagCount(), 0u);
}

}  // namespace
