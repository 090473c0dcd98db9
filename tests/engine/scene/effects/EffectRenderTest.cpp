/*
 * Draws particle effects and curve effects through the scene tree onto a software device, then
 * checks batches, vertices and final pixels. SetUp registers small one-colour textures and gives
 * the effect library a resolver that finds them by name. Frame renders the root once and can show
 * the batcher to the test before the quads are flushed. Pixel reads the finished picture, so it
 * must follow a Frame.
 */
#include "tests/engine/scene/effects/EffectTestSupport.h"
#include "tests/engine/scene/instances/SceneRenderFixture.h"

#include "engine/render/Materials.h"
#include "engine/scene/effects/CurveEffect.h"
#include "engine/scene/effects/EffectsManager.h"

#include <functional>

using namespace TolvEngine;
using efftest::EffectSceneTest;

namespace {

// Effects drawn by the scene tree onto the software device. The images
// "red", "green", "blue" and "grey" are 4 x 4 textures of their colour.
class EffectRenderTest : public scenetest::WithRenderer<EffectSceneTest> {
protected:
    void SetUp() override {
        WithRenderer::SetUp();
        // A failed assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before the manager is used.
        ASSERT_FALSE(HasFatalFailure());
        // The background is black, so a pixel of 0 means that nothing was drawn there.
        manager->SetBackgroundColor(0xFF000000);
        const std::map<WString, uint32_t> colours{
            {u"red", 0xFFFF0000}, {u"green", 0xFF00FF00}, {u"blue", 0xFF0000FF}, {u"grey", 0xFF404040}};
        for (const auto& [name, colour] : colours)
            textures[name] = resources->Register(
                std::make_unique<rendertest::TestTexture>(manager->GetDevice(), 4, 4, colour));
        // An unknown name returns false and leaves the output untouched. The matrix carries the 4
        // x 4 size of the image.
        library.SetImageResolver([this](const WString& name, ParticleImage& out) {
            auto it = textures.find(name);
            if (it == textures.end()) return false;
            out.texture = resources->GetResource(it->second);
            const Matrix3 rect = MakeRectTransform(4, 0, 0, 4);
            std::copy(rect.m, rect.m + 9, out.matrix);
            return true;
        });
    }
    void TearDown() override {
        root.reset(); // the effects hold texture entries
        WithRenderer::TearDown();
    }
    // One frame of the tree; inspect runs before the batch is flushed.
    void Frame(std::function<void(QuadBatcher&)> inspect = nullptr) {
        // The hook stays in the manager after Frame returns, so it holds its own copy of inspect
        // rather than a reference.
        manager->Hooks().renderScene = [this, inspect](RenderManager& m) {
            root->Render(Matrix3::Identity(), 1.0f);
            if (inspect) inspect(*m.GetBatcher());
        };
        manager->RenderFrame();
    }
    // The alpha byte is masked off, so expected colours are written with six digits.
    uint32_t Pixel(uint32_t x, uint32_t y) const { return host->software.Frames().Pixel(x, y) & 0xFFFFFF; }

    std::map<WString, uint32_t> textures;
};

// One autoemit family centred on its 4 x 4 image.
std::string Dot(const std::string& name, const std::string& image, bool additive) {
    return "<Template name=\"" + name + "\" lifetime=\"100\" autoemit=\"true\" image=\"" + image +
           "\" regx=\"2\" regy=\"2\" additive=\"" + (additive ? "true" : "false") + "\"/>";
}

} // namespace

TEST_F(EffectRenderTest, ParticleSitsOnItsRegistrationPointWhereTheInstanceStands) {
    Add(u"dot", Dot("F", "red", false));
    Instance_Effect* e = Create(u"dot", u"e", 20, 20);
    // The registration point 2, 2 lies in the middle of the 4 x 4 image, so at 20, 20 the quad
    // covers 18 to 21 in both directions. Pixels 17 and 22 are the first ones outside.
    Frame([](QuadBatcher& b) {
        ASSERT_EQ(b.BatchCount(), 1u);
        EXPECT_EQ(b.Batches()[0].material, uint32_t(eMaterialAlpha));
    });
    EXPECT_EQ(Pixel(19, 19), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(17, 20), 0u);
    EXPECT_EQ(Pixel(22, 20), 0u);

    Root(*e).x = 10; // particles live in the instance's space
    Frame();
    EXPECT_EQ(Pixel(20, 20), 0u);
    EXPECT_EQ(Pixel(30, 20), 0xFF0000u);
    e->SetVisible(false);
    Frame();
    EXPECT_EQ(Pixel(30, 20), 0u) << "hidden";
}

TEST_F(EffectRenderTest, OpacityAndMaskBitsReachTheQuad) {
    Add(u"dot", Dot("F", "red", false));
    Instance_Effect* e = Create(u"dot");
    e->SetOpacity(0.5f);
    e->SetMaskedIn(true);
    Root(*e).red = 2.0f;  // limited: must not spill into alpha
    Root(*e).green = -1.0f;
    Frame([](QuadBatcher& b) {
        ASSERT_EQ(b.BatchCount(), 1u);
        EXPECT_EQ(b.Batches()[0].material, uint32_t(eMaterialAlpha | eMaterialMaskedIn));
        // Alpha is 0.5 * 255 = 127.5, cut to 0x7F. Red is limited to 0xFF, green to 0, and the
        // untouched blue stays at full.
        EXPECT_EQ(b.Vertices()[0].diffuse, 0x7FFF00FFu);
    });
}

TEST_F(EffectRenderTest, ImageIndexWrapsAndFamiliesWithoutImagesDrawNothing) {
    Add(u"three", "<Template name=\"F\" lifetime=\"100\" autoemit=\"true\" regx=\"2\" regy=\"2\" additive=\"false\">"
                  "<BehaviorItem event=\"creation\"><Action><SetFamilyImageListAction><ImageNames>"
                  "<ImageName><Image>red</Image></ImageName><ImageName><Image>green</Image></ImageName>"
                  "<ImageName><Image>blue</Image></ImageName></ImageNames></SetFamilyImageListAction>"
                  "</Action></BehaviorItem></Template><Template name=\"Bare\" lifetime=\"100\" autoemit=\"true\"/>");
    Instance_Effect* e = Create(u"three", u"e", 10, 10);
    // The index is beyond the list on purpose: 7 = 2 * 3 + 1, which selects index 1, the green
    // image.
    Root(*e).imageIndex = 7;
    Frame([](QuadBatcher& b) { EXPECT_EQ(b.VertexCount(), 4u) << "one quad: the bare family draws nothing"; });
    EXPECT_EQ(Pixel(10, 10), 0x00FF00u) << "7 modulo 3 images is the second";
}

TEST_F(EffectRenderTest, AdditiveFamiliesAddUp) {
    Add(u"glow", Dot("A", "grey", true) + Dot("B", "grey", true));
    Create(u"glow", u"e", 10, 10);
    Frame([](QuadBatcher& b) { EXPECT_EQ(b.Batches()[0].material, uint32_t(eMaterialAdditive)); });
    // 0x40 twice over black; the device's modulate may round one step down.
    const uint32_t grey = Pixel(10, 10);
    EXPECT_NEAR(double(grey & 0xFF), 128.0, 2.0);
    // All three channels must be equal: multiplying one byte by 0x010101 repeats it in each of
    // them.
    EXPECT_EQ(grey, (grey & 0xFF) * 0x010101u);
}

TEST_F(EffectRenderTest, CurveEffectsRunAndDrawWithTheirMovieInItsParentSpace) {
    // This manager runs the curve effects and is separate from the inherited one, which renders.
    EffectsManager effects;
    auto made = std::make_unique<CurveEffect>();
    made->duration = 100;
    made->x = 20;
    made->y = 20;
    CurveEmitter& e = made->emitters.emplace_back();
    // There is no rate curve, so the burst of one is the effect's single particle.
    e.burstCount = 1;
    e.lifetime.keys = {{0, 100}};
    e.scale.keys = {{0, 1}};
    e.alpha.keys = {{0, 1}};
    e.color.keys = {{0, 0xFFFFFF}};
    e.regX = e.regY = 2;
    library.ResolveImage(u"red", e.image);
    const InstanceHandle handle = effects.Add(std::move(made));
    // Valid until DeleteAllParticles below. After that only the handle may be used.
    CurveEffect* effect = effects.Resolve(handle);
    Instance_Movie* movie = AddMovie(*root, u"m");
    // The movie stands at 100 and the effect at 20. A particle drawn in the movie's own space
    // would show up at 120, which is checked to be empty.
    movie->SetPosition(100, 0);
    movie->AttachCurveEffect(handle);

    root->Update(0.1f);
    EXPECT_FLOAT_EQ(effect->time, 0.1f);
    root->Update(0.1f); // a newborn has scale and alpha 0 until its first update
    Frame([](QuadBatcher& b) { EXPECT_EQ(b.Batches()[0].material, uint32_t(eMaterialAlpha)); });
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u) << "not moved with the movie";
    EXPECT_EQ(Pixel(120, 20), 0u);

    // Pausing the effects' manager stops their time while the movie still updates. Further down
    // the movie itself is paused, which keeps the update from reaching the effect at all.
    effects.SetPaused(true);
    root->Update(0.1f);
    EXPECT_FLOAT_EQ(effect->time, 0.2f);
    Frame();
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u) << "a paused effect is still drawn";
    effects.SetPaused(false);

    movie->SetPaused(true);
    root->Update(0.1f);
    EXPECT_FLOAT_EQ(effect->time, 0.2f) << "a paused movie updates nothing";
    movie->SetPaused(false);

    movie->DeleteAllParticles();
    EXPECT_EQ(effects.GetRunningCount(), 0u) << "stopped and deleted";
    EXPECT_TRUE(movie->GetCurveEffects().empty());

    // A handle whose effect ended is dropped when the movie draws.
    movie->AttachCurveEffect(handle);
    Frame();
    EXPECT_TRUE(movie->GetCurveEffects().empty());
    EXPECT_EQ(Pixel(20, 20), 0u);
}
