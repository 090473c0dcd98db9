/*
 * Checks how an image definition is read from XML, how it works out size, quad and texture
 * coordinates, and how a scene creates instances from it. The placement tests parse one element
 * and call ComputePlacement with a made-up texture size. The instance test goes through a library,
 * the registry and a replaceable factory function.
 */
#include "engine/scene/definitions/Definition_Image.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "tests/engine/scene/definitions/ScopedPlugIns.h"
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

// Returns null when Read refuses the element, which the callers assert on before they use the
// image.
std::unique_ptr<Definition_Image> ReadImage(const std::string& element) {
    XmlNode node;
    EXPECT_TRUE(node.Parse(element.c_str(), false));
    auto image = std::make_unique<Definition_Image>();
    if (!image->Read(node)) return nullptr;
    return image;
}

} // namespace

TEST(DefinitionImageTest, AtlasDataGivesSizeQuadAndTextureCoordinates) {
    auto image = ReadImage(R"(<Definition src="atlas.png" bi="100 80 50 40 64 32 10 20"/>)");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageFile(), u"atlas.png");
    ASSERT_TRUE(image->HasAtlasData());
    // The eight numbers are full width and height, quad width and height, position in the atlas,
    // and offset of the quad. The right edge is (64 + 50) / 256 and the bottom (32 + 40) / 128.
    // The picture size of 999 must have no effect once atlas data exists.
    const ImagePlacement p = image->ComputePlacement(256, 128, 999, 999);
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 80);
    EXPECT_EQ(p.quadX, 10);
    EXPECT_EQ(p.quadY, 20);
    EXPECT_EQ(p.quadWidth, 50);
    EXPECT_EQ(p.quadHeight, 40);
    EXPECT_FLOAT_EQ(p.left, 0.25f);
    EXPECT_FLOAT_EQ(p.top, 0.25f);
    EXPECT_FLOAT_EQ(p.right, 114.0f / 256);
    EXPECT_FLOAT_EQ(p.bottom, 72.0f / 128);

    // Numbers follow C prefixes: 0x10 is 16 and 010 is octal, giving 8.
    auto hex = ReadImage(R"(<Definition src="a.png" bi=" 0x10 010 1 1 0 0 0 0"/>)");
    ASSERT_NE(hex, nullptr) << "an empty first part is skipped";
    EXPECT_EQ(hex->GetFullWidth(), 16u);
    EXPECT_EQ(hex->GetFullHeight(), 8u);
}

TEST(DefinitionImageTest, WithoutAtlasDataThePictureInsideItsTextureIsUsed) {
    // A full width of 0 counts as no atlas data, even though the other seven numbers are set.
    for (const char* element : {R"(<Definition src="a.png"/>)", R"(<Definition src="a.png" bi="0 5 5 5 5 5 5 5"/>)"}) {
        auto image = ReadImage(element);
        ASSERT_NE(image, nullptr) << element;
        EXPECT_FALSE(image->HasAtlasData()) << element;
        const ImagePlacement p = image->ComputePlacement(512, 256, 300, 200);
        EXPECT_EQ(p.width, 300);
        EXPECT_EQ(p.height, 200);
        EXPECT_EQ(p.quadX, 0);
        EXPECT_EQ(p.quadWidth, 300);
        EXPECT_EQ(p.left, 0);
        EXPECT_EQ(p.top, 0);
        // The texture is larger than the picture, so the edge stops at 300 of 512 texels to leave
        // out the padding.
        EXPECT_FLOAT_EQ(p.right, 300.0f / 512);
        EXPECT_FLOAT_EQ(p.bottom, 200.0f / 256);
    }
}

class DefinitionImageInstanceTest : public scenetest::SceneTest {
protected:
    scenetest::ScopedImageFactory imageFactory;
};

TEST_F(DefinitionImageInstanceTest, InstancesComeFromTheFactoryWithTheDefinitionsNameAndIndex) {
    DefinitionLibrary library;
    registry->SetDefinitions(&library);
    ASSERT_TRUE(library.AddImageDefinition(u"pic", u"one.png"));
    ASSERT_TRUE(library.AddImageDefinition(u"pic", u"two.png"));
    Definition_Image::SetInstanceFactory(nullptr);
    EXPECT_FALSE(root->CreateInstance(u"pic", u"none").IsValid()) << "no image kind without the factory";

    WString seenFile;
    // The lambda notes which definition it was given; with two named "pic", the later one at index
    // 1 must arrive.
    Definition_Image::SetInstanceFactory([&](const Definition_Image& definition, const WString& name) {
        seenFile = definition.GetImageFile();
        auto* box = new scenetest::TestBox();
        box->Init(name);
        return box;
    });
    // The class argument makes no difference.
    Instance_Base* child = nullptr;
    ASSERT_TRUE(root->CreateChildInstance(u"pic", u"img", true, scenetest::SceneTest::BoxClass(), &child).IsValid());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(seenFile, u"two.png");
    EXPECT_EQ(child->GetName(), u"img");
    EXPECT_EQ(child->GetDefinitionName(), u"pic");
    EXPECT_EQ(child->GetDefinitionIndex(), 1);
    // The library is a local and is destroyed before the fixture's registry, so the registry must
    // let go of it first.
    registry->SetDefinitions(nullptr);
}
