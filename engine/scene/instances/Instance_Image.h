#pragma once
// The scene-tree node that shows one picture: a texture or a region of a
// texture atlas, drawn with the instance's transform, opacity, colour and
// material; or instead a bendable grid, a playing video written into the
// texture, or a 3D mesh drawn through its render target. It casts an
// optional drop shadow, draws its canvas around itself and answers per-pixel
// hit tests by alpha.
#include "engine/render/targets/RenderTarget.h"
#include "engine/scene/instances/Instance_Base.h"
#include "engine/scene/instances/Instance_ImageDistortionMesh.h"
#include "engine/render/video/IImageSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {

class Definition_Image;
class Mesh3D;
struct ImagePlacement;

enum ImageHitTestType : int32_t {
    kHitTestAll = 0,
    kHitTestNonAlpha = 1,
    kHitTestNone = 2,
};

class Instance_Image : public Instance_Base, public R2Texture {
    TOLV_DECLARE_RCLASS(Instance_Image)
    TOLV_DECLARE_LUA_CLASS(Instance_Image)

public:
    Instance_Image();
    ~Instance_Image() override;

    void Init(const WString& name) override;
    // Keeps the low 24 bits.
    void SetColor(uint32_t rgb) override;
    void ComputeLocalBounds(Point2 corners[4]) override;
    void Render(const Matrix3& parent, float parentOpacity) override;
    void CopyFrom(const Instance_Base& source) override;
    // The pixel test of a hit at local (x, y).
    bool AcceptsLocalPoint(float x, float y) override;
    void SetVideoPaused(bool paused) override;

    // x, y in whole image pixels.
    bool HitTestPixel(int32_t x, int32_t y);
    // The picture at the image's size (a trimmed atlas picture with zero
    // margins) as 32-bit pixels, alpha in the top byte; width and height
    // receive the image's size. False when the definition, the texture or
    // its lock is missing.
    bool ReadPixels(uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels);
    // The reverse: rows of width pixels into the texture the picture is drawn
    // from (shared by every image of that picture).
    void WritePixels(const uint32_t* pixels, uint32_t width, uint32_t height);
    // The alpha of every pixel, kept in the definition for all its images.
    bool BuildAlphaMask(Definition_Image& definition);
    // Returns the texture id; each out argument may be null.
    uint32_t GetImageInfo(TexRect* textureRect, Point2* size, Matrix3* rectMatrix) const;

    // Replaces the distortion mesh by a new one over the texture rectangle.
    Distortion_Mesh* CreateDistortionMesh();
    Distortion_Mesh* GetDistortionMesh() const { return m_distortion.get(); }
    // Deletes the current video and makes one of the files (not yet opened).
    IImageSource* ReplaceMovieVideo(const WString& colourFile, const WString& alphaFile);
    IImageSource* GetVideoSource() const { return m_video.get(); }
    void SetMesh3D(std::unique_ptr<Mesh3D> mesh);
    Mesh3D* GetMesh3D() const { return m_mesh.get(); }

    // What the image definition gives a new image.
    void SetPicture(uint32_t textureId, const ImagePlacement& placement);
    uint32_t GetTextureId() const { return m_textureId; }
    uint32_t GetColor() const { return m_color; }
    uint32_t GetImageWidth() const { return m_width; }
    uint32_t GetImageHeight() const { return m_height; }
    const Matrix3& GetRectMatrix() const { return m_rectMatrix; }
    const TexRect& GetTextureRect() const { return m_textureRect; }
    int32_t GetHitTestType() const { return m_hitTestType; }
    int32_t GetHitTestThreshold() const { return m_threshold; }
    void SetHitTest(int32_t type, int32_t threshold) {
        m_hitTestType = type;
        m_threshold = threshold;
    }

protected:
    // The render target shows the 3D mesh.
    void DrawContent() override;

private:
    // The image's definition by its name and index, or null.
    Definition_Image* FindDefinition() const;
    void DrawMeshToTarget();
    // WritePixels on rows of 4-byte pixels.
    void WritePixelBytes(const uint8_t* pixels, uint32_t width, uint32_t height);

    // The video writes its frames through the image's pixels.
    class VideoTarget final : public IVideoImage {
    public:
        explicit VideoTarget(Instance_Image& image) : m_image(image) {}
        bool ReadPixels(uint8_t* buffer, uint32_t width, uint32_t height) override;
        void WritePixels(const uint8_t* buffer, uint32_t width, uint32_t height) override;

    private:
        Instance_Image& m_image;
    };

    uint32_t m_color = 0xFFFFFF;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_textureId = 0;
    Matrix3 m_rectMatrix;
    TexRect m_textureRect{0, 0, 0, 0};
    int32_t m_hitTestType = kHitTestAll;
    int32_t m_threshold = 0;
    std::unique_ptr<Distortion_Mesh> m_distortion;
    std::unique_ptr<Mesh3D> m_mesh;
    VideoTarget m_videoTarget{*this};
    std::unique_ptr<IImageSource> m_video;
};

// The instance when it is an image (or of a class derived from it), else null.
Instance_Image* AsInstanceImage(Instance_Base* instance);

} // namespace TolvEngine
