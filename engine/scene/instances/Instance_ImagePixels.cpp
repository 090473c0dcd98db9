// Reading and writing an image's pixels in its texture, and the alpha mask
// of the pixel hit test built from them.
#include "engine/scene/instances/Instance_Image.h"

#include "engine/core/Log.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/IDeviceTexture.h"
#include "engine/render/textures/ImageLimits.h"
#include "engine/scene/definitions/Definition_Image.h"

#include <algorithm>
#include <cstring>

namespace TolvEngine {

namespace {

constexpr size_t kPixelBytes = 4;

// Rows of 4-byte pixels.
template <class Byte>
struct Plane {
    // Byte is const for a plane that is read from, so CopyRect can't write to its source.
    Byte* bits;
    // Bytes from one row to the next, which in a locked texture can be more than width * 4.
    size_t pitch;
    uint32_t width, height;
};

// count x rows pixels from src at (sx, sy) to dst at (dx, dy), clipped to both
// planes: sizes written in data files never reach past a buffer.
void CopyRect(const Plane<const uint8_t>& src, uint32_t sx, uint32_t sy, const Plane<uint8_t>& dst, uint32_t dx,
              uint32_t dy, uint32_t count, uint32_t rows) {
    // A start outside either plane ends the copy here, so the unsigned subtractions below can't
    // wrap round. With a source 100 wide, sx 90 and count 32, the copy is cut to 10 pixels.
    if (sx >= src.width || sy >= src.height || dx >= dst.width || dy >= dst.height) return;
    count = std::min({count, src.width - sx, dst.width - dx});
    rows = std::min({rows, src.height - sy, dst.height - dy});
    // Copied row by row because the two pitches may differ. Offsets are computed in size_t, so
    // large planes don't overflow 32 bits.
    for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(dst.bits + (size_t(dy) + r) * dst.pitch + size_t(dx) * kPixelBytes,
                    src.bits + (size_t(sy) + r) * src.pitch + size_t(sx) * kPixelBytes, size_t(count) * kPixelBytes);
}

// Level 0 of the image's texture locked while the object lives.
class LockedTexture {
public:
    // A null m_texture stands for failure, whichever step failed, so callers have to ask IsLocked
    // before they use the planes.
    LockedTexture(uint32_t textureId, uint32_t flags) {
        ResourceManager* resources = ResourceManager::GetInstance();
        m_texture = resources ? DeviceTextureOf(resources->GetResource(textureId)) : nullptr;
        platform::SurfaceDesc desc;
        platform::LockedRect locked;
        if (!m_texture || m_texture->GetLevelDesc(0, &desc) != platform::kDeviceOk ||
            m_texture->LockRect(0, &locked, nullptr, flags) != platform::kDeviceOk || locked.pitch <= 0) {
            m_texture = nullptr;
            return;
        }
        m_plane = {static_cast<uint8_t*>(locked.bits), size_t(locked.pitch), desc.width, desc.height};
    }
    // Tying the unlock to the scope lets ReadPixels and WritePixelBytes return early without
    // releasing the texture themselves.
    ~LockedTexture() {
        if (m_texture) m_texture->UnlockRect(0);
    }
    LockedTexture(const LockedTexture&) = delete;
    LockedTexture& operator=(const LockedTexture&) = delete;

    bool IsLocked() const { return m_texture != nullptr; }
    const Plane<uint8_t>& Pixels() const { return m_plane; }
    Plane<const uint8_t> ConstPixels() const { return {m_plane.bits, m_plane.pitch, m_plane.width, m_plane.height}; }

private:
    platform::Texture* m_texture = nullptr;
    // Points into the locked memory and must not be used after this object is gone.
    Plane<uint8_t> m_plane{nullptr, 0, 0, 0};
};

} // namespace

bool Instance_Image::ReadPixels(uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    const Definition_Image* definition = FindDefinition();
    if (!definition) return false;
    // Checked before anything is allocated, so a huge size from the definition ends in a log line.
    // The out arguments are still untouched on this and the other failing paths.
    if (m_width > kMaxImageSide || m_height > kMaxImageSide) {
        Log(kLogResources, "Image '%ls' (%ls): a size of %u x %u is too large to read its pixels", m_name.c_str(),
            definition->GetImageFile().c_str(), m_width, m_height);
        return false;
    }
    LockedTexture texture(m_textureId, platform::kLockReadOnly);
    if (!texture.IsLocked()) return false;
    width = m_width;
    height = m_height;
    // Filled with 0 so that the margins of a trimmed picture, which the copy below doesn't reach,
    // come out fully transparent.
    pixels.assign(size_t(width) * height, 0);
    const Plane<uint8_t> out{reinterpret_cast<uint8_t*>(pixels.data()), size_t(width) * kPixelBytes, width, height};
    if (definition->HasAtlasData()) {
        // A 20 x 10 region at atlas (100, 50) with offset (4, 6) fills x 4 to 23 and y 6 to 15 of
        // the output.
        CopyRect(texture.ConstPixels(), definition->GetAtlasX(), definition->GetAtlasY(), out, definition->GetOffsetX(),
                 definition->GetOffsetY(), definition->GetRegionWidth(), definition->GetRegionHeight());
    } else {
        CopyRect(texture.ConstPixels(), 0, 0, out, 0, 0, width, height);
    }
    return true;
}

void Instance_Image::WritePixels(const uint32_t* pixels, uint32_t width, uint32_t height) {
    WritePixelBytes(reinterpret_cast<const uint8_t*>(pixels), width, height);
}

void Instance_Image::WritePixelBytes(const uint8_t* pixels, uint32_t width, uint32_t height) {
    if (!pixels) return;
    LockedTexture texture(m_textureId, 0);
    if (!texture.IsLocked()) return;
    const Plane<const uint8_t> given{pixels, size_t(width) * kPixelBytes, width, height};
    const Definition_Image* definition = FindDefinition();
    if (!definition) {
        // With no definition there is no region or picture size to respect, so the buffer goes to
        // the texture's top left corner, clipped by CopyRect.
        CopyRect(given, 0, 0, texture.Pixels(), 0, 0, width, height);
    } else if (definition->HasAtlasData()) {
        // The buffer's rows are the image's width long, as ReadPixels gives them.
        if (m_width == 0) return;
        // Counts the full image rows that the buffer holds: 32 x 64 pixels for an image 64 wide
        // make 2048 / 64 = 32 rows. Rounding down keeps a partial last row from being read, and
        // the product needs 64 bits.
        const uint64_t rows = uint64_t(width) * height / m_width;
        const Plane<const uint8_t> image{pixels, size_t(m_width) * kPixelBytes, m_width,
                                         uint32_t(std::min<uint64_t>(rows, UINT32_MAX))};
        // The mirror of the copy in ReadPixels: the buffer's margins are dropped, so neighbouring
        // pictures in the atlas aren't overwritten.
        CopyRect(image, definition->GetOffsetX(), definition->GetOffsetY(), texture.Pixels(), definition->GetAtlasX(),
                 definition->GetAtlasY(), definition->GetRegionWidth(), definition->GetRegionHeight());
    } else {
        // Limited to the image's size as well, because the texture can be larger than the picture.
        CopyRect(given, 0, 0, texture.Pixels(), 0, 0, std::min(width, m_width), std::min(height, m_height));
    }
}

bool Instance_Image::BuildAlphaMask(Definition_Image& definition) {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // An image of size 0 reads successfully but yields no pixels, and then no mask is stored.
    if (!ReadPixels(width, height, pixels) || pixels.empty()) return false;
    auto mask = std::make_unique<uint8_t[]>(pixels.size());
    // Alpha is the top byte: 0x80FF0000 gives 128.
    for (size_t i = 0; i < pixels.size(); ++i) mask[i] = uint8_t(pixels[i] >> 24);
    // The definition takes over the mask. Its size is stored with it, because HitTestPixel may ask
    // on behalf of an image of another size.
    definition.SetAlphaMask(std::move(mask), width, height);
    return true;
}

// --- Video frames ----------------------------------------------------------

bool Instance_Image::VideoTarget::ReadPixels(uint8_t* buffer, uint32_t width, uint32_t height) {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!buffer || !m_image.ReadPixels(w, h, pixels)) return false;
    // A video of another size than the image takes the part both share.
    const Plane<const uint8_t> image{reinterpret_cast<const uint8_t*>(pixels.data()), size_t(w) * kPixelBytes, w, h};
    // Where the buffer is larger than the image, the rest keeps what it held before.
    CopyRect(image, 0, 0, Plane<uint8_t>{buffer, size_t(width) * kPixelBytes, width, height}, 0, 0, width, height);
    return true;
}

void Instance_Image::VideoTarget::WritePixels(const uint8_t* buffer, uint32_t width, uint32_t height) {
    // Calls the byte version directly, so the frame buffer needs no cast to uint32_t and no such
    // alignment.
    m_image.WritePixelBytes(buffer, width, height);
}

} // namespace TolvEngine
