#pragma once
// One image file, optionally one rectangle of a texture atlas with the place
// of the trimmed picture inside its full size. The image instance kind plugs
// in through SetInstanceFactory; without it no instance is built.
#include "engine/scene/definitions/Definition_Base.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace TolvEngine {

// Where an image instance draws: its size, its quad in local space and the
// quad's texture coordinates.
struct ImagePlacement {
    float width = 0, height = 0;
    float quadX = 0, quadY = 0, quadWidth = 0, quadHeight = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
};

class Definition_Image : public Definition_Base {
public:
    // Constructs the image instance, initialises it with the name and gives it
    // the definition's texture and placement; null when it cannot.
    using InstanceFactory = std::function<Instance_Base*(const Definition_Image& definition, const WString& name)>;
    static void SetInstanceFactory(InstanceFactory factory);
    static const InstanceFactory& GetInstanceFactory();

    Definition_Image() { m_kind = kDefinitionImage; }
    ~Definition_Image() override = default;

    // The class is ignored: always an image instance.
    Instance_Base* CreateInstance(const WString& instanceName, RInstanceClass* instanceClass) override;
    bool Read(const XmlNode& element) override;

    // The placement for a texture of textureWidth x textureHeight holding a
    // picture of imageWidth x imageHeight (atlas data, when present, wins).
    ImagePlacement ComputePlacement(uint32_t textureWidth, uint32_t textureHeight, uint32_t imageWidth,
                                    uint32_t imageHeight) const;

    const WString& GetImageFile() const { return m_imageFile; }
    void SetImageFile(WString file) { m_imageFile = std::move(file); }
    bool HasAtlasData() const { return m_fullWidth != 0; }
    uint32_t GetAtlasX() const { return m_atlasX; }
    uint32_t GetAtlasY() const { return m_atlasY; }
    uint32_t GetOffsetX() const { return m_offsetX; }
    uint32_t GetOffsetY() const { return m_offsetY; }
    uint32_t GetFullWidth() const { return m_fullWidth; }
    uint32_t GetFullHeight() const { return m_fullHeight; }
    uint32_t GetRegionWidth() const { return m_regionWidth; }
    uint32_t GetRegionHeight() const { return m_regionHeight; }

    // One alpha byte per pixel, row by row, built by the first pixel hit test
    // and shared; its size guards the lookups of images of another size.
    const uint8_t* GetAlphaMask() const { return m_alphaMask.get(); }
    uint32_t GetAlphaMaskWidth() const { return m_alphaMaskWidth; }
    uint32_t GetAlphaMaskHeight() const { return m_alphaMaskHeight; }
    void SetAlphaMask(std::unique_ptr<uint8_t[]> mask, uint32_t width, uint32_t height) {
        m_alphaMask = std::move(mask);
        m_alphaMaskWidth = m_alphaMask ? width : 0;
        m_alphaMaskHeight = m_alphaMask ? height : 0;
    }

private:
    WString m_imageFile;
    uint32_t m_atlasX = 0, m_atlasY = 0;
    uint32_t m_offsetX = 0, m_offsetY = 0;
    uint32_t m_fullWidth = 0, m_fullHeight = 0;
    uint32_t m_regionWidth = 0, m_regionHeight = 0;
    std::unique_ptr<uint8_t[]> m_alphaMask;
    uint32_t m_alphaMaskWidth = 0, m_alphaMaskHeight = 0;
};

} // namespace TolvEngine
