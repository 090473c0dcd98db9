/*
 * Builds, draws, copies and hit-tests one picture of the scene tree. At static initialisation it
 * registers a factory with the image definitions; the factory acquires the texture and hands its
 * id and placement to SetPicture. Render works from that stored state and chooses between a
 * distortion grid, a mesh drawn through a render target, and one batched quad. Pixel hit tests go
 * back to the definition by name and index, because the alpha mask is kept there and built when it
 * is first needed.
 */
#include "engine/scene/instances/Instance_Image.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/RenderManager.h"
#include "engine/render/mesh/Mesh3D.h"
#include "engine/render/textures/ResourceTextureD3D.h"
#include "engine/render/video/aTheoraAVideo.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/instances/InstanceRegistry.h"

#include <algorithm>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Instance_Image, "Instance_Image", Instance_Base, &CreateNew<Instance_Image>, u"Image")

const LuaClassSpec& Instance_Image::GetLuaClassSpec() {
    static const LuaClassSpec desc{
        "Instance_Image", {&Instance_Base::GetLuaClassName}, {}, &LuaClass<Instance_Image>::ConstructFromLua};
    return desc;
}

namespace {

// Image definitions build images: the definition's texture is acquired (and
// decoded now) and gives the image its size, quad and texture coordinates.
Instance_Base* MakeImageFromDefinition(const Definition_Image& definition, const WString& name) {
    // When the texture can't be acquired or isn't loaded, the image is still returned, with size 0
    // and texture id 0. Its bounds are then empty and HitTestPixel rejects all points.
    auto* image = new Instance_Image();
    image->Init(name);
    ResourceManager* resources = ResourceManager::GetInstance();
    const uint32_t id = resources ? ResourceTextureD3D::Acquire(definition.GetImageFile(), *resources, true) : 0;
    const ResourceTextureD3D* texture = id ? ResourceTextureD3D::Get(*resources, id) : nullptr;
    if (texture && texture->IsLoaded()) {
        const TextureSize size = texture->GetTextureSize();
        const TextureSize picture = texture->GetImageSize();
        image->SetPicture(id, definition.ComputePlacement(size.width, size.height, picture.width, picture.height));
    }
    return image;
}

// Initialising this constant runs the lambda, so the factory is in place without a call from
// elsewhere; the value itself is not read.
[[maybe_unused]] const bool s_registered = [] {
    Definition_Image::SetInstanceFactory(&MakeImageFromDefinition);
    return true;
}();

QuadBatcher* Batcher() {
    RenderManager* manager = RenderManager::GetInstance();
    return manager ? manager->GetBatcher() : nullptr;
}

void FlushBatcher() {
    if (QuadBatcher* batcher = Batcher()) batcher->SetBatch(nullptr);
}

} // namespace

Instance_Image::Instance_Image() { m_type = kInstanceImage; }

// The video holds a pointer to m_videoTarget, which works through this image, so it goes first,
// while both still exist.
Instance_Image::~Instance_Image() {
    m_video.reset();
    m_distortion.reset();
    m_mesh.reset();
}

// Clears the texture id and rectangle, so SetPicture has to come after it, as in the factory.
void Instance_Image::Init(const WString& name) {
    Instance_Base::Init(name);
    m_textureId = 0;
    m_textureRect = TexRect{0, 0, 0, 0};
    m_color = 0xFFFFFF;
    m_type = kInstanceImage;
    m_rectMatrix = Matrix3::Identity();
    m_hitTestType = kHitTestAll;
    m_mesh.reset();
}

// The size is what bounds and hit tests use, while the quad matrix covers the part that has
// pixels, so a trimmed picture keeps its full extent. The bounds follow from the size, hence the
// invalidation.
void Instance_Image::SetPicture(uint32_t textureId, const ImagePlacement& p) {
    m_textureId = textureId;
    m_width = uint32_t(p.width);
    m_height = uint32_t(p.height);
    m_rectMatrix = MakeRectTransform(uint32_t(p.quadWidth), p.quadX, p.quadY, uint32_t(p.quadHeight));
    m_textureRect = TexRect{p.left, p.top, p.right, p.bottom};
    InvalidateTransform(this, false);
}

// The top byte must stay clear, because Render puts the alpha there: 0xFF102030 is stored as
// 0x102030 and drawn at alpha 128 as 0x80102030.
void Instance_Image::SetColor(uint32_t rgb) {
    m_color = rgb & 0xFFFFFF;
    RequestRedraw();
}

// The order is top left, bottom left, top right, bottom right, the same as in Instance_Movie; 64 x
// 32 gives (0,0), (0,32), (64,0), (64,32).
void Instance_Image::ComputeLocalBounds(Point2 c[4]) {
    const float w = float(m_width), h = float(m_height);
    c[0] = {0, 0};
    c[1] = {0, h};
    c[2] = {w, 0};
    c[3] = {w, h};
}

// A source that is no image gives its base state alone. The copy shares the source's texture id,
// so pixels written through one show in the other; grid, mesh, video and hit test settings are not
// taken over.
void Instance_Image::CopyFrom(const Instance_Base& sourceBase) {
    Instance_Base::CopyFrom(sourceBase);
    const auto* source = dynamic_cast<const Instance_Image*>(&sourceBase);
    if (!source) return;
    m_color = source->m_color;
    m_material = source->m_material;
    m_width = source->m_width;
    m_height = source->m_height;
    m_textureId = source->m_textureId;
    m_rectMatrix = source->m_rectMatrix;
    m_textureRect = source->m_textureRect;
}

// --- Drawing ---------------------------------------------------------------

void Instance_Image::Render(const Matrix3& parent, float parentOpacity) {
    // A hidden image leaves before the distortion and the video are updated, so neither moves on
    // from here.
    if (!m_visible) return;
    const float alpha = m_opacity * parentOpacity;
    Matrix3 combined;
    Matrix3::Multiply(parent, GetLocalMatrix(), combined);
    // Only a picture that lands exactly on the pixel grid is drawn unfiltered.
    const bool filter = m_allowFiltering && (m_distortion || !combined.IsIdentity());
    Matrix3 matrix;
    Matrix3::Multiply(combined, m_rectMatrix, matrix);
    // Opacity 0.5 under a parent of 0.5 gives 63.75, cut to 63. Without the clamp an opacity above
    // 1 could give 256, whose bits fall out of the 32 when shifted, leaving alpha 0.
    const uint32_t alphaByte = uint32_t(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    const uint32_t color = alphaByte << 24 | m_color;

    // Both change what the draws below read, the grid's vertices and the texture's pixels, so they
    // run first.
    if (m_distortion) m_distortion->Distort();
    if (m_video) m_video->Update();

    IInstanceCanvas* canvas = m_canvas.get();
    if (canvas && canvas->IsVisible() && canvas->HasContentInPass(0)) {
        // The canvas doesn't draw through this batch, so the quads collected so far must go out
        // first or the order on screen would change.
        FlushBatcher();
        canvas->Render(0, combined);
    }
    QuadBatcher* batcher = Batcher();
    if (m_shadowX != 0 || m_shadowY != 0) {
        // The offset is added to the translation of the finished matrix, so it does not turn or
        // scale with the image.
        Matrix3 shadow = matrix;
        shadow.m[6] += m_shadowX;
        shadow.m[7] += m_shadowY;
        if (m_distortion) m_distortion->Draw(shadow, m_textureId, color, m_material, filter);
        else if (!m_mesh && batcher)
            batcher->DrawImage(m_textureRect, shadow, m_textureId, m_shadowColor, m_material, filter, true);
    }
    if (m_distortion) m_distortion->Draw(matrix, m_textureId, color, m_material, filter);
    else if (m_mesh) DrawMeshToTarget();
    else if (batcher) batcher->DrawImage(m_textureRect, matrix, m_textureId, color, m_material, filter, true);
    if (canvas && canvas->IsVisible() && canvas->HasContentInPass(1)) {
        FlushBatcher();
        canvas->Render(1, combined);
    }
}

void Instance_Image::DrawMeshToTarget() {
    float l, t, r, b;
    // A mesh covering 100 x 50 on screen gets a 200 x 100 target. The lower limit of 0 matters
    // because converting a negative float to unsigned is undefined.
    GetBounds(l, t, r, b, true);
    // Twice the size on screen, filtered down when copied.
    const float w = std::max(0.0f, (r - l) * 2.0f), h = std::max(0.0f, (b - t) * 2.0f);
    RenderToTexture(RenderTargetRect{l, r, b, t}, uint32_t(w), uint32_t(h));
}

void Instance_Image::DrawContent() {
    // The height is tested because it divides the aspect ratio.
    if (m_mesh && m_height) m_mesh->Render(float(m_width) / float(m_height));
}

// --- Hit test --------------------------------------------------------------

bool Instance_Image::AcceptsLocalPoint(float x, float y) {
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(x >= 0 && y >= 0)) return false;
    // 2147483520 is the largest float below 2^31; anything greater would overflow the conversion
    // to int32_t.
    return HitTestPixel(int32_t(std::min(x, 2147483520.0f)), int32_t(std::min(y, 2147483520.0f)));
}

bool Instance_Image::HitTestPixel(int32_t x, int32_t y) {
    // This also protects the mesh test below from dividing by zero: a point that passes proves
    // both sides are at least 1.
    if (x < 0 || y < 0 || uint32_t(x) >= m_width || uint32_t(y) >= m_height) return false;
    if (m_mesh) return m_mesh->HitTest(float(m_width) / float(m_height), float(x) / float(m_width),
                                       float(y) / float(m_height));
    Definition_Image* definition = FindDefinition();
    if (!definition) return false;
    if (m_hitTestType == kHitTestAll) return true;
    if (m_hitTestType != kHitTestNonAlpha) return false;
    if (!definition->GetAlphaMask() && !BuildAlphaMask(*definition)) return false;
    // The mask is the definition's: an image of another size (a copy given
    // other pixels) must not read past it.
    if (uint32_t(x) >= definition->GetAlphaMaskWidth() || uint32_t(y) >= definition->GetAlphaMaskHeight()) return false;
    // In a mask 64 wide, pixel (3, 2) is at 2 * 64 + 3 = 131. The comparison is strict, so
    // threshold 0 accepts alpha 1 and up, and 255 accepts nothing.
    const size_t at = size_t(y) * definition->GetAlphaMaskWidth() + size_t(x);
    return int32_t(definition->GetAlphaMask()[at]) > m_threshold;
}

Definition_Image* Instance_Image::FindDefinition() const {
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    IInstanceDefinitions* definitions = registry ? registry->GetDefinitions() : nullptr;
    if (!definitions || m_definitionName.empty()) return nullptr;
    return dynamic_cast<Definition_Image*>(definitions->FindDefinition(m_definitionName, m_definitionIndex));
}

// --- Other -----------------------------------------------------------------

uint32_t Instance_Image::GetImageInfo(TexRect* textureRect, Point2* size, Matrix3* rectMatrix) const {
    if (textureRect) *textureRect = m_textureRect;
    if (size) *size = {float(m_width), float(m_height)};
    if (rectMatrix) *rectMatrix = m_rectMatrix;
    return m_textureId;
}

Distortion_Mesh* Instance_Image::CreateDistortionMesh() {
    // The grid takes its texture coordinates from the rectangle as it is now, so the picture must
    // be set before. Pointers to the previous grid become invalid.
    m_distortion = std::make_unique<Distortion_Mesh>(m_textureRect);
    return m_distortion.get();
}

IImageSource* Instance_Image::ReplaceMovieVideo(const WString& colourFile, const WString& alphaFile) {
    // The old video goes before the new one is made, since both would write through the same
    // m_videoTarget.
    m_video.reset();
    m_video = CreateVideoSource(alphaFile, colourFile, &m_videoTarget);
    return m_video.get();
}

void Instance_Image::SetVideoPaused(bool paused) {
    if (m_video) m_video->SetPaused(paused);
}

void Instance_Image::SetMesh3D(std::unique_ptr<Mesh3D> mesh) { m_mesh = std::move(mesh); }

Instance_Image* AsInstanceImage(Instance_Base* instance) {
    if (!instance || !instance->IsKindOf(Instance_Image::GetStaticClass())) return nullptr;
    return dynamic_cast<Instance_Image*>(instance);
}

} // namespace TolvEngine
