/*
 * Checks the two bars, leftBack and rightBack, that cover the margins beside the picture in
 * widescreen mode. Each test writes display settings, starts the engine and then looks at the
 * bars' visibility, scale and position; the full-screen test also reads pixels from the presented
 * frame. The bars are built from the fixture's 99 by 99 black rectangles, so a scale is the wanted
 * size divided by 99. The cases are full screen with a margin, a window without one, and
 * widescreen turned off.
 */
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/packages/WidescreenBars.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "platform/Messages.h"
#include "platform/window/WindowSystem.h"
#include "tests/engine/core/packages/EngineRun.h"

using namespace TolvEngine;

namespace {

class WidescreenBarsTest : public enginerun::EngineRun {
protected:
    Instance_Movie& Root() { return *engine->GetUserInterfaceLink()->GetRootMovie(); }
    // Gives null when the root has no child of that name, so tests check the pointer first. Like
    // Root, it needs a started engine.
    Instance_Movie* Bar(const char16_t* name) { return Root().GetChildByName(name).GetMovie(); }
    // The frame is stored row by row, so the width must be that of the frame as read, not the
    // logical 1024.
    uint32_t Pixel(const std::vector<uint32_t>& frame, int width, int x, int y) {
        return frame[size_t(y) * size_t(width) + size_t(x)];
    }
};

// The headless monitor is 1920 by 1080: the 1024 by 768 picture is scaled
// by 1.40625 to 1440 pixels wide, 240 pixels from each side.
TEST_F(WidescreenBarsTest, FullScreenBarsCoverTheSidesAndStayInFront) {
    WriteDisplaySettings(true);
    ASSERT_TRUE(Start(3));
    ASSERT_EQ(engine->GetRenderManager()->GetLetterboxOffsetX(), 240);
    Instance_Movie* left = Bar(u"leftBack");
    Instance_Movie* right = Bar(u"rightBack");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(engine->GetLeftBar(), left->GetHandle());
    EXPECT_EQ(engine->GetRightBar(), right->GetHandle());
    for (Instance_Movie* bar : {left, right}) {
        EXPECT_TRUE(bar->IsVisible());
        // The width is the letterbox offset, 240 / 99 or about 2.42; the height is that of the
        // logical picture, 768 / 99 or about 7.76.
        EXPECT_FLOAT_EQ(bar->ScaleX(), 240.0f / 99.0f);
        EXPECT_FLOAT_EQ(bar->ScaleY(), 768.0f / 99.0f);
    }
    // The left bar stands at 1 minus the offset, 1 - 240 = -239, and the right one at the logical
    // width.
    EXPECT_FLOAT_EQ(left->GetLocalX(), -239.0f);
    EXPECT_FLOAT_EQ(right->GetLocalX(), 1024.0f);
    EXPECT_FLOAT_EQ(left->GetChildByName(u"leftBack_img").GetMovie<Instance_Base>()->GetLocalX(), -1.0f);
    EXPECT_FLOAT_EQ(right->GetChildByName(u"rightBack_img").GetMovie<Instance_Base>()->GetLocalX(), 0.0f);

    // A child made later goes behind the bars at the next frame.
    Root().CreateEmptyInstance(u"late");
    // Running again is what restores the order: later entries in the draw list lie in front, so
    // the bars must be its last two.
    engine->Run();
    const auto& drawn = Root().DrawList();
    // The two bars and "late" make at least three; the check also protects the index below.
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[drawn.size() - 2], left);
    EXPECT_EQ(drawn.back(), right);

    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::GetWindowSystem().ReadPresentedFrame(platform::GetMainWindow(), frame, width, height));
    ASSERT_EQ(width, 1920);
    // The left bar lies wholly left of the logical picture, in the letterbox
    // margin: it is still drawn.
    EXPECT_EQ(Pixel(frame, width, 100, 500) & 0xFFFFFF, 0u) << "left bar";
    // The picture covers x from 240 to 1680, so 100 and 1800 fall in the margins and 960 in its
    // middle. The mask drops the alpha byte, and white is the background colour from the
    // configuration.
    EXPECT_EQ(Pixel(frame, width, 960, 500) & 0xFFFFFF, 0xFFFFFFu) << "the picture's background";
    EXPECT_EQ(Pixel(frame, width, 1800, 500) & 0xFFFFFF, 0u) << "right bar";
}

TEST_F(WidescreenBarsTest, AWindowHasNoOffsetSoTheBarsGetNoWidth) {
    WriteDisplaySettings(false);
    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(engine->GetRenderManager()->GetWidescreen());
    for (const char16_t* name : {u"leftBack", u"rightBack"}) {
        Instance_Movie* bar = Bar(name);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsVisible());
        // Without an offset the width is 0 / 99, exactly zero, so the bars count as visible but
        // cover nothing.
        EXPECT_EQ(bar->ScaleX(), 0.0f);
    }
    EXPECT_FLOAT_EQ(Bar(u"leftBack")->GetLocalX(), 1.0f);

    // Switching to full screen sizes them for the letterbox.
    engine->SetFullScreen(true);
    // No frame runs in between, so SetFullScreen itself must resize and move the bars.
    EXPECT_FLOAT_EQ(Bar(u"leftBack")->ScaleX(), 240.0f / 99.0f);
    EXPECT_FLOAT_EQ(Bar(u"leftBack")->GetLocalX(), -239.0f);
}

TEST_F(WidescreenBarsTest, WithoutWidescreenTheBarsStayHidden) {
    // Written out in full because WriteDisplaySettings always turns widescreen on.
    Write("input/DefaultSystemPreferences.xml",
          "<Settings><Version>2</Version><Fullscreen>1</Fullscreen><Widescreen>0</Widescreen>"
          "<AudioEnabled>1</AudioEnabled><SoftwareDevice>0</SoftwareDevice></Settings>");
    ASSERT_TRUE(Start(3));
    EXPECT_FALSE(engine->GetRenderManager()->GetWidescreen());
    for (const char16_t* name : {u"leftBack", u"rightBack"}) {
        // The bars are still created, only hidden, while the engine's handles to them stay
        // invalid.
        ASSERT_NE(Bar(name), nullptr);
        EXPECT_FALSE(Bar(name)->IsVisible());
    }
    EXPECT_FALSE(engine->GetLeftBar().IsValid());
    WidescreenBarsToFront(); // nothing to move, nothing breaks
}

} // namespace
