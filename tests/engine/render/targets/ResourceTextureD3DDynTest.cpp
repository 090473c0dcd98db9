// Dynamic texture resources: their keys, what they answer the resource
// manager, and what deleting one gives back.
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/core/StringUtil.h"
#include "engine/render/targets/ResourceTextureD3DDyn.h"

namespace rendertest {
namespace {

// A test here makes a device texture, hands it to Create and then works through the id. Create
// takes over the caller's reference, so a test that wants to look at the texture after deletion
// must add one of its own.
class DynamicTextureTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        MakeReady();
    }
    platform::Texture* MakeTexture(uint32_t w, uint32_t h) {
        platform::Texture* texture = nullptr;
        manager->GetDevice()->CreateTexture(w, h, 1, 0, platform::PixelFormat::A8R8G8B8,
                                            platform::MemoryPool::Managed, &texture);
        return texture;
    }
    // Keys look like "dyn_7_dxtex": substr(4) drops "dyn_" and ParseInt reads the 7 before the
    // ending.
    int KeyNumber(uint32_t id) {
        const WString key = resources->GetResource(id, true)->GetKey();
        EXPECT_TRUE(StartsWith(key, WString(u"dyn_")) && EndsWith(key, WString(u"_dxtex"))) << WideToUtf8(key);
        return ParseInt(key.substr(4));
    }
};

TEST_F(DynamicTextureTest, KeysCountUpByOnePerTexture) {
    const uint32_t a = ResourceTextureD3DDyn::Create(MakeTexture(16, 16), 16, 16, *resources);
    const uint32_t b = ResourceTextureD3DDyn::Create(MakeTexture(16, 16), 16, 16, *resources);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const int first = KeyNumber(a);
    // The first number is only bounded from below, so the test doesn't depend on how many textures
    // were made earlier; what counts is that b follows a by one.
    EXPECT_GE(first, 1);
    EXPECT_EQ(KeyNumber(b), first + 1);
}

TEST_F(DynamicTextureTest, AnswersTheResourceManagerAsAlwaysLoadedAndNeverReloaded) {
    platform::Texture* texture = MakeTexture(64, 32);
    const uint32_t id = ResourceTextureD3DDyn::Create(texture, 64, 32, *resources);
    auto* r = dynamic_cast<ResourceTextureD3DDyn*>(resources->GetResource(id, true));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetResourceKind(), ResourceTexture::kDynamicTexture);
    EXPECT_EQ(r->GetMemorySize(), 64u * 32u * 4u);
    EXPECT_TRUE(r->IsLoaded());
    EXPECT_FALSE(r->CanReload());
    EXPECT_EQ(r->GetKeepTime(), ResourceBase::kDefaultKeepTime);
    EXPECT_TRUE(r->Load());
    EXPECT_FALSE(r->ReleaseDeviceObject());
    // Unload must leave the texture in place, since CanReload is false and nothing could bring it
    // back.
    r->Unload();
    EXPECT_EQ(r->GetTexture(), texture);
    EXPECT_EQ(r->GetTextureSize(), (TextureSize{64, 32}));
    EXPECT_EQ(r->GetImageSize(), (TextureSize{64, 32}));
    EXPECT_EQ(DeviceTextureOf(r), texture);
    EXPECT_EQ(resources->ReloadableCount(), 0u);
}

TEST_F(DynamicTextureTest, DeletingOneUncountsItsBytesAndReleasesTheTexture) {
    platform::Texture* texture = MakeTexture(64, 32);
    // This second reference keeps the texture alive past the resource, so the last Release can
    // return 0 and show that the resource gave up its own.
    texture->AddRef(); // watch it
    manager->DynamicTextureBytes = 100000;
    // The stated size, 60 by 30, differs from the texture's 64 by 32 on purpose: 64 * 32 * 4 =
    // 8192 bytes must come off, leaving 91808, and not 60 * 30 * 4 = 7200.
    const uint32_t id = ResourceTextureD3DDyn::Create(texture, 60, 30, *resources);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(manager->DynamicTextureBytes, 100000); // the maker counts, not the resource
    resources->Release(id);
    EXPECT_EQ(resources->GetResource(id, true), nullptr);
    EXPECT_EQ(manager->DynamicTextureBytes, 100000 - 64 * 32 * 4); // level 0 of the texture
    EXPECT_EQ(texture->Release(), 0u);
}

} // namespace
} // namespace rendertest
