// A picture file reaches the screen: decoded on demand into a texture on the
// render manager's device, drawn by the batcher, presented.
#include "RenderTestSupport.h"

#include "engine/core/files/FileManager.h"
#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/textures/ResourceTextureD3D.h"
#include "tests/engine/render/audio/AudioTestSupport.h"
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

} // namespace
} // namespace rendertest
