// A picture file reaches the screen: decoded on demand into a texture on the
// render manager's device, drawn by the batcher, presented.
#include "RenderTestSupport.h"

#include "engine/core/files/FileManager.h"
#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/textures/ResourceTextureD3D.h"
#include "tests/engine/render/audio/AudioTestSupport.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "tools/imagegen/ImageGen.h"

namespace rendertest {
namespace {

TEST_F(RenderFixture, APngFileIsDrawnPixelForPixel) {
    MakeReady();
    manager->SetBackgroundColor(0xFF000000);
    const imagegen::Picture picture = imagegen::PatternPicture(8, 8, false);
    const std::string png = imagegen::EncodePng(picture, false);
    std::map<WString, std::vector<uint8_t>> files{{u"pic.png", std::vector<uint8_t>(png.begin(), png.end())}};
    FileManager fileManager;
    fileManager.AddSource(std::make_unique<audiotest::MemorySource>(&files));

    const uint32_t id = ResourceTextureD3D::Acquire(u"pic.png", *resources, false);
    ASSERT_NE(id, 0u);
    manager->Hooks().renderScene = [&](RenderManager& m) {
        m.GetBatcher()->DrawImage(TexRect{}, MakeRectTransform(8, 16.0f, 24.0f, 8), id, 0xFFFFFFFF, eMaterialNoBlend,
                                  false, false);
    };
    manager->RenderFrame();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(Pixel(16 + x, 24 + y), picture.At(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(Pixel(15, 24), 0u); // nothing outside the picture
    manager->Hooks().renderScene = nullptr;
}

// A pushed cursor's picture becomes the device's cursor, shown by the window
// system in place of its arrow; a device without cursor support drops the stack.
TEST_F(RenderFixture, APushedCursorPictureIsTheWindowsCursorUntilPopped) {
    const imagegen::Picture picture = imagegen::PatternPicture(4, 6, false);
    const std::string png = imagegen::EncodePng(picture, false);
    std::map<WString, std::vector<uint8_t>> files{{u"hand.png", std::vector<uint8_t>(png.begin(), png.end())}};
    FileManager fileManager;
    fileManager.AddSource(std::make_unique<audiotest::MemorySource>(&files));
    for (const bool supported : {true, false}) {
        host.reset();
        Make();
        host->adapters[0].cursorCaps = supported ? uint32_t(platform::kCursorCapsColor) : 0u;
        platform::HeadlessWindowSystem windows;
        manager->SetWindowSystem(&windows);
        ASSERT_TRUE(manager->Init(0, false));
        manager->PushCursor(7, u"hand.png", 1, 2);
        const platform::CursorImage* shown = windows.CurrentCursorImage();
        if (!supported) {
            EXPECT_EQ(manager->GetCurrentCursor(), 0u) << "the stack is dropped";
            EXPECT_EQ(shown, nullptr);
            manager.reset();
            continue;
        }
        EXPECT_EQ(manager->GetCurrentCursor(), 7u);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->width, 4);
        EXPECT_EQ(shown->height, 6);
        EXPECT_EQ(shown->hotX, 1);
        EXPECT_EQ(shown->hotY, 2);
        EXPECT_EQ(shown->pixels[5] & 0xFFFFFF, picture.At(1, 1) & 0xFFFFFF);
        // The cursor message puts it back after the arrow was set elsewhere.
        windows.SetCursorImage(nullptr);
        EXPECT_TRUE(manager->ShowDeviceCursor());
        EXPECT_NE(windows.CurrentCursorImage(), nullptr);
        manager->PopCursor();
        EXPECT_EQ(manager->GetCurrentCursor(), 0u);
        EXPECT_EQ(windows.CurrentCursorImage(), nullptr) << "back to the arrow";
        manager.reset();
    }
}

} // namespace
} // namespace rendertest
