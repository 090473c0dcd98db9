/*
 * Renders a small movie into a byte buffer and checks single pixels for scale, background and the
 * refusal of a zero width.
 */
#include "tests/engine/scene/instances/InstanceTestSupport.h"
#include "tests/engine/scene/instances/SceneRenderFixture.h"

#include "engine/scene/instances/RenderInstanceToPixels.h"

using namespace scenetest;

namespace {

using InstancePixelsTest = WithRenderer<SceneTest>;

// Joins the bytes lowest first, so the result does not depend on the host's byte order.
uint32_t Word(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

TEST_F(InstancePixelsTest, TheSubtreeIsDrawnScaledOverWhite) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* box = AddBox(*movie, u"b", 4, 2, 4, 4);
    box->quadColor = 0xFF204080;
    // Starts at a wrong size to show that the call resizes it.
    std::vector<uint8_t> pixels(3, 7);
    // Source 16 x 8 into 8 x 4: everything at half size.
    ASSERT_TRUE(RenderInstanceToPixels(8, *movie, 4, 16, 8, pixels));
    ASSERT_EQ(pixels.size(), 8u * 4 * 4);
    EXPECT_EQ(Word(pixels, 8, 0, 0), 0xFFFFFFFFu) << "cleared to white";
    // Source area (4,2)-(8,6) halves to (2,1)-(4,3): pixel (3,2) is the last inside, x = 4 the
    // first outside.
    EXPECT_EQ(Word(pixels, 8, 2, 1), 0xFF204080u);
    EXPECT_EQ(Word(pixels, 8, 3, 2), 0xFF204080u);
    EXPECT_EQ(Word(pixels, 8, 4, 1), 0xFFFFFFFFu);
    EXPECT_FALSE(manager->IsInScene());

    std::vector<uint8_t> untouched{1, 2, 3};
    EXPECT_FALSE(RenderInstanceToPixels(0, *movie, 4, 16, 8, untouched));
    EXPECT_EQ(untouched.size(), 3u);
}
