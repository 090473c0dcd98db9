// Particle images taken from image definitions: effects read from files draw
// the definition's picture.
#include "tests/engine/scene/effects/EffectTestSupport.h"
#include "tests/engine/scene/instances/SceneRenderFixture.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/effects/ParticleImageSource.h"
#include "tests/support/MemorySource.h"
#include "tools/imagegen/ImageGen.h"

using namespace TolvEngine;

namespace {

// Joins the effect scene with a renderer and prepares one definition for each case: "dot" has a
// picture, "lost" names a file that is not in the map, and "clip" is a movie.
class ParticleImageSourceTest : public scenetest::WithRenderer<efftest::EffectSceneTest> {
protected:
    void SetUp() override {
        WithRenderer::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        manager->SetBackgroundColor(0xFF000000);
        pictures[u"dot.png"] = imagegen::EncodePng(imagegen::SolidPicture(4, 4, 0xFFFF0000), false);
        fileManager.AddSource(std::make_unique<tolvtest::MemorySource>(pictures));
        ASSERT_TRUE(definitions.AddImageDefinition(u"dot", u"dot.png"));
        // Adding succeeds although there is no absent.png; the lack shows only when an image is
        // asked for.
        ASSERT_TRUE(definitions.AddImageDefinition(u"lost", u"absent.png"));
        XmlNode file;
        ASSERT_TRUE(file.Parse(R"(<l><Definition type="movie" name="clip" length="1" fps="1"/></l>)", false));
        ASSERT_TRUE(definitions.LoadLibraryFile(file));
        // Effects know their images by name alone, so this link to the definitions has to be in
        // place before a test creates an effect.
        library.SetImageResolver([this](const WString& name, ParticleImage& out) {
            return ParticleImageFromDefinition(definitions, name, out);
        });
    }
    void TearDown() override {
        // The tree goes first, before the base class tear-down runs.
        root.reset();
        WithRenderer::TearDown();
    }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return host->software.Frames().Pixel(x, y) & 0xFFFFFF; }

    std::map<WString, std::string> pictures;
    FileManager fileManager;
    DefinitionLibrary definitions;
};

TEST_F(ParticleImageSourceTest, FamiliesDrawTheirImageDefinitionsPicture) {
    // The 4 x 4 picture is held at its point (2, 2), so at (20, 20) it covers pixels 18 to 21 on
    // both axes. The four pixels checked below lie just inside and just outside that square.
    Add(u"dot", R"(<Template name="F" lifetime="100" autoemit="true" image="dot" regx="2" regy="2"/>)");
    Instance_Effect* e = Create(u"dot", u"e", 20, 20);
    ASSERT_NE(e, nullptr);
    const ParticleFamily* family = e->GetRuntime()->FindFamily(u"F");
    ASSERT_EQ(family->GetImages().size(), 1u);
    EXPECT_EQ(family->GetImages()[0].name, u"dot");
    manager->Hooks().renderScene = [this](RenderManager&) { root->Render(Matrix3::Identity(), 1.0f); };
    manager->RenderFrame();
    manager->Hooks().renderScene = nullptr;
    EXPECT_EQ(Pixel(18, 18), 0xFF0000u);
    EXPECT_EQ(Pixel(21, 21), 0xFF0000u);
    EXPECT_EQ(Pixel(22, 20), 0u);
    EXPECT_EQ(Pixel(17, 20), 0u);
}

TEST_F(ParticleImageSourceTest, OnlyImageDefinitionsWithAPictureGiveImages) {
    ParticleImage out;
    EXPECT_TRUE(ParticleImageFromDefinition(definitions, u"dot", out));
    EXPECT_NE(out.texture, nullptr);
    // In turn: a definition of another type, a name without definition, no name, and an image
    // definition whose file is missing.
    for (const char16_t* name : {u"clip", u"absent", u"", u"lost"}) {
        ParticleImage none;
        EXPECT_FALSE(ParticleImageFromDefinition(definitions, name, none)) << WideToUtf8(name);
        EXPECT_EQ(none.texture, nullptr);
    }
}

} // namespace
