// Image instances built from image definitions over picture files in memory,
// drawn through the software device.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/instances/Instance_Image.h"
#include "tests/support/MemorySource.h"
#include "tools/imagegen/ImageGen.h"
#include "tools/videogen/VideoGen.h"

using namespace scenetest;

namespace {

// 12 x 10 with alpha 2 x (y x 12 + x): 0 at the top-left corner, 238 at the bottom-right.
imagegen::Picture AlphaRamp() {
    imagegen::Picture p;
    p.width = 12;
    p.height = 10;
    // Pixels go in row by row, so (x, y) is entry y x 12 + x. Red rises by 20 per column and green
    // by 25 per row, up to 220 and 225, which keeps each pixel distinct and within its byte.
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            p.argb.push_back(uint32_t((y * 12 + x) * 2) << 24 | (x * 20) << 16 | (y * 25) << 8 | 0x40);
    return p;
}

// The eight numbers of bi are, in pairs, the full size, the region's size, its place in the
// texture and its offset in the full picture. "trim" is a 20 x 16 picture of which a 4 x 3 region
// at texture (8, 2) is shown at (5, 6). "wild" claims a 900 x 900 region to test clipping.
constexpr const char* kLibrary = R"(<lib>
    <Definition type="image" name="pic" src="pic.png"/>
    <Definition type="image" name="trim" src="pic.png" bi="20 16 4 3 8 2 5 6"/>
    <Definition type="image" name="wild" src="pic.png" bi="20 16 900 900 10 8 15 12"/>
    <Definition type="image" name="gone" src="missing.png"/>
    <Definition type="image" name="opaque" src="opaque.png"/>
    <Definition type="image" name="white" src="white.png"/>
</lib>)";

class InstanceImageTest : public SceneTest {
protected:
    // The clock is in place before the managers are made, and the definitions reach the registry
    // last, once their library is loaded. TearDown undoes this in reverse.
    void SetUp() override {
        platform::SetClock(&clock);
        resources = std::make_unique<ResourceManager>();
        manager = std::make_unique<RenderManager>();
        manager->SetFactoryProvider(rendertest::MakeProvider(host));
        ASSERT_TRUE(manager->Init(0, false));
        files[u"pic.png"] = imagegen::EncodePng(picture, true);
        files[u"opaque.png"] = imagegen::EncodePng(opaque, false);
        files[u"white.png"] = imagegen::EncodePng(imagegen::SolidPicture(4, 4, 0xFFFFFFFF), false);
        // The video test adds files to the map after this point and expects them to be found, so
        // the source has to see later additions.
        fileManager.AddSource(std::make_unique<tolvtest::MemorySource>(files));
        // Hides the scene's root for the rest of this function; here it is the parsed XML.
        XmlNode root;
        ASSERT_TRUE(root.Parse(kLibrary, false));
        ASSERT_TRUE(library.LoadLibraryFile(root));
        registry->SetDefinitions(&library);
    }
    void TearDown() override {
        // Instances go before the registry loses the definitions and before the renderer and
        // resources are destroyed.
        root.reset();
        registry->SetDefinitions(nullptr);
        manager.reset();
        resources.reset();
        platform::SetClock(nullptr);
    }

    // Without a parent the image goes under root. The result is null when the created instance is
    // not an image, which most callers assert on.
    Instance_Image* Make(const char16_t* definition, const char16_t* name, Instance_Movie* parent = nullptr) {
        const InstanceHandle h = (parent ? parent : root.get())->CreateInstance(definition, name);
        return AsInstanceImage(h.GetMovie<Instance_Base>());
    }
    // Gives null both for an unknown name and for a definition of another type.
    Definition_Image* Definition(const char16_t* name) {
        return dynamic_cast<Definition_Image*>(library.Find(name, -1));
    }
    // One frame with the tree drawn from the root.
    void Draw() {
        // The hook draws the tree in the middle of the frame and is cleared afterwards, so a later
        // frame does not draw it by accident.
        manager->Hooks().renderScene = [this](RenderManager&) { root->Render(Matrix3::Identity(), 1.0f); };
        manager->RenderFrame();
        manager->Hooks().renderScene = nullptr;
    }
    // Drops the alpha byte, so expected colours are written as plain RGB.
    uint32_t Pixel(uint32_t x, uint32_t y) const { return host->software.Frames().Pixel(x, y) & 0xFFFFFF; }

    const imagegen::Picture picture = AlphaRamp();
    const imagegen::Picture opaque = imagegen::PatternPicture(8, 8, false);
    platform::ManualClock clock;
    // Shared with the renderer's factory provider, so the tests can still read the drawn frames
    // from here.
    std::shared_ptr<rendertest::FakeHost> host = std::make_shared<rendertest::FakeHost>();
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<RenderManager> manager;
    // Declared before the file manager and so destroyed after it and its memory source.
    std::map<WString, std::string> files;
    FileManager fileManager;
    DefinitionLibrary library;
};

TEST_F(InstanceImageTest, DefinitionsGiveTheSizeQuadAndTextureRectangle) {
    Instance_Image* whole = Make(u"pic", u"whole");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetType(), kInstanceImage);
    EXPECT_EQ(whole->GetImageWidth(), 12u);
    EXPECT_EQ(whole->GetImageHeight(), 10u);
    TexRect rect;
    Point2 size;
    Matrix3 quad;
    // Fills in whichever of the three results has a pointer and returns the texture id; the next
    // call passes none and wants the id alone.
    EXPECT_NE(whole->GetImageInfo(&rect, &size, &quad), 0u);
    EXPECT_EQ(whole->GetImageInfo(nullptr, nullptr, nullptr), whole->GetTextureId());
    // The picture takes the top-left of a 16 x 16 texture.
    EXPECT_FLOAT_EQ(rect.uMax, 12.0f / 16);
    EXPECT_FLOAT_EQ(rect.vMax, 10.0f / 16);
    EXPECT_EQ(rect.uMin, 0);
    EXPECT_EQ(size.x, 12);
    EXPECT_EQ(size.y, 10);
    // The arguments are width, x, y and height, in that order.
    const Matrix3 expected = MakeRectTransform(12, 0, 0, 10);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(quad.m[i], expected.m[i]);
    EXPECT_FLOAT_EQ(whole->GetWidth(false), 12);

    // An atlas picture has its full size; its quad is the region at the offset.
    Instance_Image* trim = Make(u"trim", u"trim");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->GetTextureId(), whole->GetTextureId()) << "one texture per file";
    EXPECT_EQ(trim->GetImageWidth(), 20u);
    EXPECT_EQ(trim->GetImageHeight(), 16u);
    // From bi: the region starts at (8, 2) and is 4 x 3, so u runs from 8 to 12 and v from 2 to 5,
    // each divided by the texture's 16.
    EXPECT_FLOAT_EQ(trim->GetTextureRect().uMin, 8.0f / 16);
    EXPECT_FLOAT_EQ(trim->GetTextureRect().vMin, 2.0f / 16);
    EXPECT_FLOAT_EQ(trim->GetTextureRect().uMax, 12.0f / 16);
    EXPECT_FLOAT_EQ(trim->GetTextureRect().vMax, 5.0f / 16);
    // The quad is as large as the region, 4 x 3, and sits at its offset (5, 6), although the image
    // reports 20 x 16.
    const Matrix3 region = MakeRectTransform(4, 5, 6, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(trim->GetRectMatrix().m[i], region.m[i]);

    // A file that cannot be had gives an image without picture.
    Instance_Image* gone = Make(u"gone", u"gone");
    // The instance is still created; only its texture id and size are zero.
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->GetTextureId(), 0u);
    EXPECT_EQ(gone->GetImageWidth(), 0u);

    // Copies show the same region in the same colour and material.
    trim->SetColor(0x12345678);
    EXPECT_EQ(trim->GetColor(), 0x345678u) << "24 bits kept";
    trim->SetMaterial(eMaterialAdditive);
    // The clone is made after the colour and material were changed, so it must copy the instance's
    // present state and not just its definition.
    auto* copy = AsInstanceImage(root->CreateCloneInstance(trim->GetHandle(), u"copy").GetMovie<Instance_Base>());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTextureId(), trim->GetTextureId());
    EXPECT_EQ(copy->GetColor(), 0x345678u);
    EXPECT_EQ(copy->GetMaterial(), uint32_t(eMaterialAdditive));
    EXPECT_EQ(copy->GetImageWidth(), 20u);
    EXPECT_FLOAT_EQ(copy->GetTextureRect().uMin, 8.0f / 16);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(copy->GetRectMatrix().m[i], region.m[i]);

    // The cast helper accepts other kinds of instance and null, and answers null for both.
    EXPECT_EQ(AsInstanceImage(root.get()), nullptr);
    EXPECT_EQ(AsInstanceImage(nullptr), nullptr);
}

TEST_F(InstanceImageTest, PixelHitTestsFollowTheTypeAndThreshold) {
    Instance_Image* image = Make(u"pic", u"img");
    ASSERT_NE(image, nullptr);
    struct Case {
        int32_t type, threshold, x, y;
        bool hit;
    };
    // A pixel is hit only when its alpha is above the threshold, so alpha 0 misses even at
    // threshold 0. The range check has to come before the mask is read: (12, 9) would be entry 120
    // of a mask that has 120 entries.
    const Case cases[] = {
        {kHitTestAll, 0, 0, 0, true},       {kHitTestAll, 0, 11, 9, true},
        {kHitTestAll, 0, 12, 0, false},     {kHitTestAll, 0, 0, 10, false},
        {kHitTestAll, 0, -1, 0, false},     {kHitTestNone, 0, 5, 5, false},
        {kHitTestNonAlpha, 0, 0, 0, false}, {kHitTestNonAlpha, 0, 1, 0, true}, // alpha 0, then 2
        {kHitTestNonAlpha, 255, 11, 9, false},                                 // alpha 238
        {kHitTestNonAlpha, 100, 2, 4, false},                                  // alpha 100 is not above
        {kHitTestNonAlpha, 100, 3, 4, true},                                   // alpha 102
        {kHitTestNonAlpha, 0, 12, 9, false},
    };
    for (const Case& c : cases) {
        image->SetHitTest(c.type, c.threshold);
        EXPECT_EQ(image->HitTestPixel(c.x, c.y), c.hit)
            << "type " << c.type << " threshold " << c.threshold << " at " << c.x << "," << c.y;
    }

    // The mask is built once and kept by the definition for all its images.
    const uint8_t* mask = Definition(u"pic")->GetAlphaMask();
    ASSERT_NE(mask, nullptr);
    // Rows of the mask are as wide as the picture, 12, not as the 16-wide texture: entry 51 is
    // pixel (3, 4) with alpha 2 x 51.
    EXPECT_EQ(mask[4 * 12 + 3], 102);
    Instance_Image* other = Make(u"pic", u"other");
    other->SetHitTest(kHitTestNonAlpha, 0);
    EXPECT_TRUE(other->HitTestPixel(5, 5));
    // The same pointer shows that the second image did not cause a new mask to be built.
    EXPECT_EQ(Definition(u"pic")->GetAlphaMask(), mask);

    // Without its definition an image is never hit.
    Instance_Image loose;
    loose.Init(u"loose");
    EXPECT_FALSE(loose.HitTestPixel(0, 0));
    // The image outlives its definition here and has to notice that it is gone. The mask pointer
    // above is not to be used after this.
    library.Remove(u"pic");
    EXPECT_FALSE(image->HitTestPixel(5, 5));
}

TEST_F(InstanceImageTest, TheTreeHitTestReportsTheMovieOnlyWherePixelsCount) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    Instance_Image* image = Make(u"pic", u"img", movie);
    ASSERT_NE(image, nullptr);
    image->SetPosition(100, 50);
    image->SetHitTest(kHitTestNonAlpha, 0);
    std::vector<InstanceHandle> hits;
    // Local (5.5, 2.5) is pixel (5, 2), whose alpha is 2 x 29 = 58.
    root->HitTest(105.5f, 52.5f, false, true, &hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], movie->GetMovieHandle());
    hits.clear();
    // Local (0.5, 0.5) is pixel (0, 0), whose alpha is 0.
    root->HitTest(100.5f, 50.5f, false, true, &hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(InstanceImageTest, PixelsAreReadAndWrittenThroughTheAtlasRegion) {
    Instance_Image* whole = Make(u"pic", u"whole");
    Instance_Image* trim = Make(u"trim", u"trim");
    ASSERT_TRUE(whole && trim);
    uint32_t w = 0, h = 0;
    // Starts with the wrong size and contents, so the read has to replace both.
    std::vector<uint32_t> pixels(3, 7);
    ASSERT_TRUE(whole->ReadPixels(w, h, pixels));
    EXPECT_EQ(w, 12u);
    EXPECT_EQ(h, 10u);
    EXPECT_EQ(pixels, picture.argb);

    // A trimmed picture comes back at its full size with zero margins.
    std::vector<uint32_t> trimmed;
    ASSERT_TRUE(trim->ReadPixels(w, h, trimmed));
    ASSERT_EQ(w, 20u);
    ASSERT_EQ(h, 16u);
    ASSERT_EQ(trimmed.size(), 20u * 16);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 6 && y < 9;
            // Takes the offset (5, 6) away and adds the texture position (8, 2): (5, 6) reads
            // picture pixel (8, 2) and (8, 8) reads (11, 4).
            const uint32_t want = inside ? picture.At(x - 5 + 8, y - 6 + 2) : 0;
            ASSERT_EQ(trimmed[y * w + x], want) << x << "," << y;
        }
    }

    // Writing back goes to the same texture rectangle, seen by every image of the file.
    for (uint32_t& p : trimmed) p = 0xFF112233;
    // The buffer has the full 20 x 16 size, but only its 4 x 3 region is copied; the margins have
    // no place in the texture.
    trim->WritePixels(trimmed.data(), w, h);
    ASSERT_TRUE(whole->ReadPixels(w, h, pixels));
    for (uint32_t y = 0; y < 10; ++y) {
        for (uint32_t x = 0; x < 12; ++x) {
            // Columns 8 to 11 and rows 2 to 4. No right limit is needed, as the picture ends at
            // column 11.
            const bool region = x >= 8 && y >= 2 && y < 5;
            ASSERT_EQ(pixels[y * 12 + x], region ? 0xFF112233u : picture.At(x, y)) << x << "," << y;
        }
    }

    // Without atlas data the buffer's own rows go to the texture's top-left.
    const std::vector<uint32_t> small(3 * 2, 0xFFABCDEF);
    // The buffer's rows are 3 pixels long, the picture's 12. Entries 0 and 14 below are the first
    // and last pixels written; entries 3 and 24 are the nearest ones to the right and below, which
    // must keep their values.
    whole->WritePixels(small.data(), 3, 2);
    ASSERT_TRUE(whole->ReadPixels(w, h, pixels));
    EXPECT_EQ(pixels[0], 0xFFABCDEFu);
    EXPECT_EQ(pixels[12 + 2], 0xFFABCDEFu);
    EXPECT_EQ(pixels[3], picture.At(3, 0));
    EXPECT_EQ(pixels[2 * 12], picture.At(0, 2));

    // Sizes in the definition that reach past the texture or the buffer are clipped.
    Instance_Image* wild = Make(u"wild", u"wild");
    // The copy is cut to what is left on both sides. From offset (15, 12) the 20 x 16 buffer has
    // room for 5 x 4, while the texture has 6 x 8 left from (10, 8), so 5 x 4 pixels are read.
    ASSERT_TRUE(wild->ReadPixels(w, h, pixels));
    EXPECT_EQ(pixels.size(), 20u * 16);
    // Buffer pixel (15, 12) is the first of the region and comes from (10, 8); the one to its left
    // is still margin.
    EXPECT_EQ(pixels[12 * 20 + 15], picture.At(10, 8));
    EXPECT_EQ(pixels[12 * 20 + 14], 0u);
    // Neither write has an expected result; they put the clipping to use in the other direction.
    // In the 2 x 2 buffer the offset (15, 12) is already outside, so there is nothing to copy.
    wild->WritePixels(pixels.data(), w, h);
    wild->WritePixels(pixels.data(), 2, 2);

    // No definition or no texture: nothing is read.
    EXPECT_FALSE(Make(u"gone", u"gone")->ReadPixels(w, h, pixels));
    Instance_Image loose;
    loose.Init(u"loose");
    EXPECT_FALSE(loose.ReadPixels(w, h, pixels));
}

TEST_F(InstanceImageTest, WritingWithoutDefinitionCopiesToTheTopLeft) {
    Instance_Image* whole = Make(u"pic", u"whole");
    // Gives the image a texture and size directly, so it can be written to although it has no
    // definition.
    ImagePlacement placement;
    placement.width = placement.quadWidth = 12;
    placement.height = placement.quadHeight = 10;
    Instance_Image loose;
    loose.Init(u"loose");
    loose.SetPicture(whole->GetTextureId(), placement);
    const std::vector<uint32_t> block(2 * 2, 0xFF00FF00);
    loose.WritePixels(block.data(), 2, 2);
    uint32_t w, h;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(whole->ReadPixels(w, h, pixels));
    // Entry 13 is (1, 1), the last pixel of the block, and entry 2 is the first one to its right.
    EXPECT_EQ(pixels[13], 0xFF00FF00u);
    EXPECT_EQ(pixels[2], picture.At(2, 0));
}

TEST_F(InstanceImageTest, AnImageIsDrawnPixelForPixelInItsColour) {
    manager->SetBackgroundColor(0xFF000000);
    Instance_Image* image = Make(u"opaque", u"img");
    ASSERT_NE(image, nullptr);
    image->SetPosition(16, 24);
    // Unfiltered, each texture pixel reaches the screen unmixed and can be compared exactly.
    image->SetAllowFiltering(false);
    Draw();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(Pixel(16 + x, 24 + y), opaque.At(x, y) & 0xFFFFFF) << x << "," << y;
    // The picture covers columns 16 to 23, so 15 and 24 are its neighbours and show the
    // background.
    EXPECT_EQ(Pixel(15, 24), 0u);
    EXPECT_EQ(Pixel(24, 24), 0u);

    image->SetColor(0x00FF00);
    Draw();
    // Screen (19, 27) is picture pixel (3, 3). The image's colour multiplies it, so pure green
    // keeps the green part and clears the others.
    EXPECT_EQ(Pixel(19, 27), opaque.At(3, 3) & 0x00FF00);

    // Hidden: nothing.
    image->SetVisible(false);
    Draw();
    EXPECT_EQ(Pixel(19, 27), 0u);

    // An image without picture shows the missing-art quad.
    Instance_Image* gone = Make(u"gone", u"gone");
    gone->SetScaleXY(4, 4);
    gone->SetPosition(100, 100);
    Draw();
    EXPECT_EQ(Pixel(100, 100), kMissingTextureColor & 0xFFFFFF);
}

TEST_F(InstanceImageTest, TheDropShadowIsDrawnFirstAtItsOffset) {
    // White, so that a black shadow shows as grey beside an image that is white itself.
    manager->SetBackgroundColor(0xFFFFFFFF);
    Instance_Image* image = Make(u"white", u"img");
    image->SetPosition(10, 10);
    image->SetAllowFiltering(false);
    // The image covers 10 to 13 and its shadow 13 to 16 on both axes. (13, 13) lies in both, (15,
    // 15) in the shadow alone and (17, 17) in neither.
    image->SetDropShadow(3, 3, 0x80000000);
    Draw();
    EXPECT_EQ(Pixel(11, 11), 0xFFFFFFu);
    EXPECT_EQ(Pixel(13, 13), 0xFFFFFFu) << "the image covers its shadow";
    const uint32_t shadow = Pixel(15, 15);
    // Black at alpha 0x80 over white leaves 255 - 128 = 127, which is 0x7F; the tolerance allows
    // for rounding in the blend.
    EXPECT_NEAR(double(shadow & 0xFF), 0x7F, 2) << std::hex << shadow;
    EXPECT_EQ(shadow & 0xFF, (shadow >> 8) & 0xFF);
    EXPECT_EQ(Pixel(17, 17), 0xFFFFFFu);
}

TEST_F(InstanceImageTest, FilteringIsOnOnlyOffThePixelGrid) {
    Instance_Image* image = Make(u"opaque", u"img");
    std::vector<bool> filtered;
    // Notes, once per frame, whether the newest batch is filtered. A frame without batches counts
    // as unfiltered.
    manager->Hooks().renderScene = [&](RenderManager& m) {
        image->Render(Matrix3::Identity(), 1.0f);
        filtered.push_back(!m.GetBatcher()->Batches().empty() && m.GetBatcher()->Batches().back().filter);
    };
    manager->RenderFrame(); // at the origin, unrotated
    // A whole-number position away from the origin is still expected to be filtered.
    image->SetPosition(100, 0);
    manager->RenderFrame();
    image->SetAllowFiltering(false);
    manager->RenderFrame();
    image->SetAllowFiltering(true);
    image->SetPosition(0, 0);
    image->SetAngle(0.5f);
    manager->RenderFrame();
    image->SetAngle(0);
    // Back at the origin and unrotated, where the first frame was unfiltered; the mesh alone turns
    // filtering on.
    image->CreateDistortionMesh();
    manager->RenderFrame();
    manager->Hooks().renderScene = nullptr;
    // One entry per frame: at the origin, moved, filtering not allowed, rotated, with a mesh.
    EXPECT_EQ(filtered, (std::vector<bool>{false, true, false, true, true}));
}

// Counts its calls and sets a zero offset on one vertex, so the grid keeps its shape.
struct CountingDistortion : Distortion_Mesh::IDistortionHandle {
    void Distort(Distortion_Mesh& mesh) override {
        ++calls;
        mesh.SetVertexPosition(0, 0, 0, 0);
    }
    int calls = 0;
};

TEST_F(InstanceImageTest, TheDistortionGridCoversTheQuadAndDrawsOneQuadPerCell) {
    Instance_Image* image = Make(u"pic", u"img");
    Distortion_Mesh* mesh = image->CreateDistortionMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(image->GetDistortionMesh(), mesh);
    ASSERT_EQ(mesh->GetRows(), 2);
    ASSERT_EQ(mesh->GetColumns(), 128);
    // Both pointers lead into the mesh itself, so the checks after SetVertexPosition see the new
    // values without asking again.
    const Distortion_Mesh::Vertex* first = mesh->GetVertex(0, 0);
    const Distortion_Mesh::Vertex* last = mesh->GetVertex(1, 127);
    EXPECT_FLOAT_EQ(first->x, -0.5f);
    EXPECT_FLOAT_EQ(first->y, -0.5f);
    EXPECT_EQ(first->u, 0);
    EXPECT_FLOAT_EQ(last->x, 0.5f);
    EXPECT_FLOAT_EQ(last->y, 0.5f);
    // The texture coordinates end with the picture, at 0.75 and 0.625, not at the edge of the 16 x
    // 16 texture.
    EXPECT_FLOAT_EQ(last->u, 12.0f / 16);
    EXPECT_FLOAT_EQ(last->v, 10.0f / 16);
    EXPECT_EQ(mesh->GetVertex(2, 0), nullptr);

    mesh->SetVertexPosition(5, 0, 1, 1); // outside: nothing
    mesh->SetVertexPosition(0, -1, 1, 1);
    EXPECT_FLOAT_EQ(first->x, -0.5f);
    // The values are offsets from the resting place: 0.5 + 0.25 = 0.75 and 0.5 - 0.125 = 0.375.
    mesh->SetVertexPosition(1, 127, 0.25f, -0.125f);
    EXPECT_FLOAT_EQ(last->x, 0.75f);
    EXPECT_FLOAT_EQ(last->y, 0.375f);

    CountingDistortion distortion;
    // The mesh gets the address of a local object, which has to stay alive for each later draw,
    // including the one further down.
    mesh->SetDistortionHandle(&distortion);
    uint32_t vertices = 0;
    manager->Hooks().renderScene = [&](RenderManager& m) {
        root->Render(Matrix3::Identity(), 1.0f);
        vertices = m.GetBatcher()->VertexCount();
    };
    manager->RenderFrame();
    manager->Hooks().renderScene = nullptr;
    // 2 rows by 128 columns of vertices enclose 1 x 127 cells, and each cell is drawn with four
    // vertices of its own.
    EXPECT_EQ(vertices, 127u * 4);
    EXPECT_EQ(distortion.calls, 1);

    // At rest the grid shows the picture where the plain quad would.
    manager->SetBackgroundColor(0xFF000000);
    Instance_Image* white = Make(u"white", u"white");
    // The 4 x 4 picture becomes 40 x 40 and covers 200 to 239 across and 100 to 139 down. The
    // checks take its middle, a point near the lower left corner and one past the right edge.
    white->SetScaleXY(10, 10);
    white->SetPosition(200, 100);
    white->CreateDistortionMesh();
    Draw();
    EXPECT_EQ(Pixel(220, 120), 0xFFFFFFu);
    EXPECT_EQ(Pixel(201, 138), 0xFFFFFFu);
    EXPECT_EQ(Pixel(245, 120), 0u);

    // An atlas region spreads the grid's coordinates over the region.
    Distortion_Mesh* region = Make(u"trim", u"trim")->CreateDistortionMesh();
    // The grid starts at the region's left edge, 8 / 16, and its last vertex is at the region's
    // far corner.
    EXPECT_FLOAT_EQ(region->GetOriginU(), 8.0f / 16);
    EXPECT_FLOAT_EQ(region->GetVertex(1, 127)->u, 12.0f / 16);
    EXPECT_FLOAT_EQ(region->GetVertex(1, 127)->v, 5.0f / 16);
}

TEST_F(InstanceImageTest, VideosAreReplacedAndPausedWithTheirMovie) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    Instance_Image* image = Make(u"pic", u"img", movie);
    // A source is returned even though there is no such file; the failure shows only when it is
    // opened.
    IImageSource* video = image->ReplaceMovieVideo(u"clip.ogv", WString());
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->Open(false)) << "the file is missing";
    // This replaces the first source, so the checks below ask the image for its current one and
    // leave the old pointer alone.
    EXPECT_NE(image->ReplaceMovieVideo(u"a.ogv", u"b.ogv"), nullptr);
    // The pause is set on the movie and has to reach the video of the image inside it, even one
    // that is not open.
    movie->SetPausedRecursive(true);
    EXPECT_TRUE(image->GetVideoSource()->IsPaused());
    movie->SetPausedRecursive(false);
    EXPECT_FALSE(image->GetVideoSource()->IsPaused());
    Draw(); // a closed video draws the texture
}

TEST_F(InstanceImageTest, VideoNuggetsPlayIntoTheImagesPixelsWhenDrawn) {
    // Holds video time at zero, so the outcome does not depend on how fast the test runs.
    SetVideoClock([] { return 0.0; });
    videogen::VideoSpec layout; // 32 x 32
    files[u"grey.ogv"] = videogen::EncodeTheora(layout, {videogen::FlatFrame(32, 32, 128)});
    files[u"screen.png"] = imagegen::EncodePng(imagegen::SolidPicture(32, 32, 0xFF000000), false);
    files[u"red.png"] = imagegen::EncodePng(imagegen::SolidPicture(32, 32, 0xFFFF0000), false);
    ASSERT_TRUE(library.AddImageDefinition(u"screen", u"screen.png"));
    ASSERT_TRUE(library.AddImageDefinition(u"masked", u"red.png"));
    XmlNode meta;
    ASSERT_TRUE(meta.Parse(R"(<meta>
        <Definition name="screen"><Nuggets><VideoNugget><FileName>grey.ogv</FileName><AutoPlay>true</AutoPlay>
        </VideoNugget></Nuggets></Definition>
        <Definition name="masked"><Nuggets><VideoNugget><FileNameAlpha>grey.ogv</FileNameAlpha><AutoPlay>true</AutoPlay>
        </VideoNugget></Nuggets></Definition></meta>)",
                           false));
    // Loaded after the definitions it refers to by name and before the instances are made, because
    // an image is expected to have its video as soon as it exists.
    ASSERT_TRUE(library.LoadLibraries(nullptr, &meta, false));
    Instance_Image* screen = Make(u"screen", u"screen");
    Instance_Image* masked = Make(u"masked", u"masked");
    ASSERT_TRUE(screen && masked);
    ASSERT_NE(screen->GetVideoSource(), nullptr);
    EXPECT_TRUE(screen->GetVideoSource()->IsOpen()) << "auto play opens it";
    // Drawing is what brings the video frame into the texture, so the pixels are read only after
    // it.
    Draw();
    uint32_t w, h;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(screen->ReadPixels(w, h, pixels));
    // Entry 528 is the pixel at (16, 16), in the middle. The flat brightness of 128 arrives as
    // 112, give or take one.
    EXPECT_NEAR(double(pixels[16 * 32 + 16] & 0xFF), 112, 1) << "the frame is in the texture";
    EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu);
    // A brightness-only video becomes the alpha of the image's own pixels.
    ASSERT_TRUE(masked->ReadPixels(w, h, pixels));
    EXPECT_EQ(pixels[16 * 32 + 16] & 0xFFFFFF, 0xFF0000u);
    EXPECT_NEAR(double(pixels[16 * 32 + 16] >> 24), 112, 1);
    // The video clock is set outside the fixture, so TearDown does not reset it for the tests that
    // follow.
    SetVideoClock({});
}

TEST_F(InstanceImageTest, ScriptsMayConstructAnImage) {
    // The hook goes into the class's method table, so constructing an image from script calls it
    // with the constructor's argument, 5. The new image belongs to no movie.
    Run("local I = debug.getregistry().Instance_Image.__index "
        "function I:OnCreate(a) made = a end "
        "free = Make('Instance_Image')(5)");
    EXPECT_EQ(Eval("made"), "5");
    EXPECT_EQ(Eval("free:GetType()"), "1");
    lua_getglobal(L, "free");
    // The C++ pointer is fetched while the script still holds the object, since clearing the
    // variable below removes the way to it.
    auto* image = dynamic_cast<Instance_Image*>(lua::GetObjectRef(L, -1).Get());
    lua_pop(L, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetColor(), 0xFFFFFFu);
    // Removes the hook as well as the reference, so that creating the child further down does not
    // call it.
    Run("free = nil debug.getregistry().Instance_Image.__index.OnCreate = nil");
    delete image; // nobody owns it

    // Images of the tree get tables of their own class.
    Run("child = root:CreateInstance('pic', 'child')");
    EXPECT_EQ(Eval("getmetatable(child) == debug.getregistry().Instance_Image"), "true");
    EXPECT_EQ(Eval("child:GetWidth()"), "12");
    // Drops the script's reference to the child before the tree is torn down.
    Run("child = nil");
}

} // namespace
