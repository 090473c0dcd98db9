#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/scene/instances/RenderInstanceToPixels.h"

using namespace scenetest;

namespace {

class InstancePixelsTest : public SceneTest {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        resources = std::make_unique<ResourceManager>();
        manager = std::make_unique<RenderManager>();
        manager->SetFactoryProvider(rendertest::MakeProvider(host));
        ASSERT_TRUE(manager->Init(0, false));
    }
    void TearDown() override {
        manager.reset();
        resources.reset();
        platform::SetClock(nullptr);
    }

    platform::ManualClock clock;
    std::shared_ptr<rendertest::FakeHost> host = std::make_shared<rendertest::FakeHost>();
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<RenderManager> manager;
};

uint32_t Word(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

TEST_F(InstancePixelsTest, TheSubtreeIsDrawnScaledOverWhite) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* box = AddBox(*movie, u"b", 4, 2, 4, 4);
    box->quadColor = 0xFF204080;
    std::vector<uint8_t> pixels(3, 7);
    // Source 16 x 8 into 8 x 4: everything at half size.
    ASSERT_TRUE(RenderInstanceToPixels(8, *movie, 4, 16, 8, pixels));
    ASSERT_EQ(pixels.size(), 8u * 4 * 4);
    EXPECT_EQ(Word(pixels, 8, 0, 0), 0xFFFFFFFFu) << "cleared to white";
    EXPECT_EQ(Word(pixels, 8, 2, 1), 0xFF204080u);
    EXPECT_EQ(Word(pixels, 8, 3, 2), 0xFF204080u);
    EXPECT_EQ(Word(pixels, 8, 4, 1), 0xFFFFFFFFu);
    EXPECT_FALSE(manager->IsInScene());

    std::vector<uint8_t> untouched{1, 2, 3};
    EXPECT_FALSE(RenderInstanceToPixels(0, *movie, 4, 16, 8, untouched));
    EXPECT_EQ(untouched.size(), 3u);
}
