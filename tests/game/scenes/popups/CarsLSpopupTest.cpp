/*
 * Checks that a street popup without vehicles still draws a wait, then resets it to -1 with no
 * vehicle chosen.
 */
#include "game/scenes/popups/CarsLSpopup.h"

#include <gtest/gtest.h>

namespace {

TEST(CarsLSpopupTest, WithoutVehiclesTheDrawDoesNothing) {
    CarsLSpopup popup;
    popup.Init(u"cars_spopup");
    popup.Step(0.1f);
    EXPECT_GE(popup.GetDelay(), 9.818182f);
    EXPECT_LE(popup.GetDelay(), 18.90909f);
    popup.Step(20.0f);
    EXPECT_EQ(popup.GetDelay(), -1.0f);
    EXPECT_EQ(popup.GetCurrentVehicle(), -1);
}

}  // namespace
