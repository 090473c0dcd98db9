/*
 * Follows file textures from name to texel: pictures are encoded into a map of files in memory,
 * decoded, and placed in textures of a software device. The fixture wires file manager, resource
 * manager, frame counter and host together; tests ask for a texture with Acquire() and load it
 * with Get(), while GetResource(id, true) looks at a resource without loading it. The host
 * collects byte counts and device errors for the tests to compare. Host and cache are registered
 * globally, so the fixture's destructor clears both.
 */
#include "engine/render/textures/ResourceTextureD3D.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/resources/IRenderedFrames.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/textures/TextureHost.h"
#include "platform/device/SoftwareDevice.h"
#include "tools/imagegen/ImageGen.h"
#include "tests/support/MemorySource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace TolvEngine;
using imagegen::Picture;

namespace {

// Game files in memory.
// The game files of the test, in memory.
class MemorySource : public tolvtest::MemorySource {
public:
    explicit MemorySource(std::map<WString, std::string>& files) : tolvtest::MemorySource(files, u"data") {}
};

// The render manager's part: the device, the byte count, the failures.
class TestHost : public ITextureHost {
public:
    platform::Device* GetTextureDevice() override { return device; }
    // Freed textures have to arrive as negative counts, since the total must be back at 0 once the
    // last reference is released.
    void AddTextureMemory(int64_t bytes) override { memory += bytes; }
    void TextureCreationFailed(platform::DeviceResult result) override { failures.push_back(result); }

    platform::Device* device = nullptr;
    int64_t memory = 0;
    std::vector<platform::DeviceResult> failures;
};

// A frame counter the tests set by hand, so that textures age without any rendering.
class Frames : public IRenderedFrames {
public:
    uint32_t GetRenderedFrameCount() const override { return count; }
    uint32_t count = 0;
};

// Counts what the texture cache was asked.
class TestCache : public ITextureCache {
public:
    bool ReadCache(ResourceTextureD3D& resource) override {
        ++reads;
        if (!hit) return false;
        // 2 x 2 differs from the 8 x 8 pictures of the cache test, so the image size tells whether
        // a texture came from here or from a decoder.
        platform::Texture* texture = CreateImageTexture(2, 2);
        resource.AdoptTexture(texture, {2, 2});
        return texture != nullptr;
    }
    bool WriteCache(ResourceTextureD3D&) override {
        ++writes;
        return true;
    }
    bool hit = false;
    int reads = 0, writes = 0;
};

class TextureResourceTest : public ::testing::Test {
protected:
    TextureResourceTest() {
        platform::PresentParameters p;
        EXPECT_EQ(factory_.CreateDevice(0, platform::DeviceType::Hal, nullptr, 0, &p, &host_.device),
                  platform::kDeviceOk);
        // Must be registered before the first load, because textures get their device and report
        // their memory through the host.
        SetTextureHost(&host_);
        files_.AddSource(std::make_unique<MemorySource>(data_));
        manager_.SetFrameSource(&frames_);
    }
    ~TextureResourceTest() override {
        // Order matters: the manager drops its textures while the host can still take their byte
        // counts and the device still exists, and the device goes last. The cache pointer is
        // cleared too, since a test may have registered a cache on its own stack.
        manager_.Shutdown();
        SetTextureHost(nullptr);
        SetTextureCache(nullptr);
        if (host_.device) host_.device->Release();
    }

    ResourceTextureD3D* Load(const WString& name) {
        // Each call takes one more reference, which is left to Shutdown() in the destructor. Get()
        // hands back the resource even when decoding failed, so callers must check IsLoaded().
        const uint32_t id = ResourceTextureD3D::Acquire(name, manager_, false);
        EXPECT_NE(id, 0u);
        return ResourceTextureD3D::Get(manager_, id);
    }

    // The texel as an ARGB word.
    static uint32_t Texel(ResourceTextureD3D* resource, uint32_t x, uint32_t y) {
        // The lock is held until the word is built. Bytes lie in memory as blue, green, red,
        // alpha: C0 80 40 FF becomes 0xFF4080C0. The texture must exist, so check IsLoaded()
        // first.
        TextureLock lock(resource->GetTexture());
        const uint8_t* p = lock.Row(y) + size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    platform::SoftwareDeviceFactory factory_;
    TestHost host_;
    std::map<WString, std::string> data_;
    FileManager files_;
    Frames frames_;
    ResourceManager manager_;
};

} // namespace

TEST_F(TextureResourceTest, ColourPngLoadsOnFirstUseIntoAPowerOfTwoTexture) {
    // 300 x 200 rounds up to 512 x 256, so image and texture size differ, and memory is counted
    // for the whole texture: 512 * 256 * 4 = 524288 bytes.
    const Picture picture = imagegen::PatternPicture(300, 200, false);
    data_[u"bg.png"] = imagegen::EncodePng(picture, false);
    const uint32_t id = ResourceTextureD3D::Acquire(u"bg.png", manager_, false);
    ASSERT_NE(id, 0u);
    auto* peeked = static_cast<ResourceTextureD3D*>(manager_.GetResource(id, true));
    EXPECT_FALSE(peeked->IsLoaded()); // nothing is decoded when it is asked for
    EXPECT_EQ(peeked->GetKey(), u"bg.png_dximg");
    EXPECT_EQ(peeked->GetResourceKind(), ResourceTexture::kImageFileTexture);

    ResourceTextureD3D* texture = ResourceTextureD3D::Get(manager_, id);
    ASSERT_TRUE(texture && texture->IsLoaded());
    EXPECT_EQ(texture->GetTextureSize(), (TextureSize{512, 256}));
    EXPECT_EQ(texture->GetImageSize(), (TextureSize{300, 200}));
    EXPECT_EQ(texture->GetMemorySize(), 512u * 256 * 4);
    EXPECT_EQ(host_.memory, 512 * 256 * 4);
    platform::SurfaceDesc desc;
    ASSERT_EQ(texture->GetTexture()->GetLevelDesc(0, &desc), platform::kDeviceOk);
    EXPECT_EQ(desc.format, platform::PixelFormat::A8R8G8B8);
    EXPECT_EQ(desc.pool, platform::MemoryPool::Managed);
    EXPECT_EQ(texture->GetTexture()->GetLevelCount(), 1u);
    // Samples 29 rows and 28 columns, 812 texels, since Texel() locks the texture anew for each
    // one. The area beyond the picture is not looked at.
    for (uint32_t y = 0; y < 200; y += 7)
        for (uint32_t x = 0; x < 300; x += 11) ASSERT_EQ(Texel(texture, x, y), picture.At(x, y));
}

TEST_F(TextureResourceTest, OneTexturePerNameWithAReferenceEach) {
    data_[u"a.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, true), true);
    const uint32_t first = ResourceTextureD3D::Acquire(u"a.png", manager_, false);
    const uint32_t second = ResourceTextureD3D::Acquire(u"a.png", manager_, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(manager_.GetResource(first, true)->GetRefCount(), 2);
    ASSERT_TRUE(ResourceTextureD3D::Get(manager_, first)->IsLoaded());
    manager_.Release(first);
    // One reference is left, so the first release must not destroy the resource.
    ASSERT_NE(manager_.GetResource(first, true), nullptr);
    manager_.Release(first);
    EXPECT_EQ(manager_.GetResource(first, true), nullptr);
    EXPECT_EQ(host_.memory, 0); // the texture went with the resource
}

TEST_F(TextureResourceTest, UnusedTexturesAreDroppedAndDecodedAgainOnTheNextUse) {
    data_[u"a.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, true), true);
    data_[u"b.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, true), true);
    const uint32_t a = ResourceTextureD3D::Acquire(u"a.png", manager_, false);
    const uint32_t b = ResourceTextureD3D::Acquire(u"b.png", manager_, false);
    ResourceTextureD3D::Get(manager_, a);
    frames_.count = 1;
    ResourceTextureD3D::Get(manager_, b);
    frames_.count = 36; // a: 36 frames unused, b: 35
    manager_.PurgeUnused();
    // Peeking is needed here: Get() would load the texture again and hide the purge. The id stays
    // valid, as the last line shows by loading through it.
    EXPECT_FALSE(manager_.GetResource(a, true)->IsLoaded());
    EXPECT_TRUE(manager_.GetResource(b, true)->IsLoaded());
    EXPECT_EQ(host_.memory, 8 * 8 * 4);
    EXPECT_TRUE(ResourceTextureD3D::Get(manager_, a)->IsLoaded());
}

TEST_F(TextureResourceTest, JpegAlphaComesFromTheMaskWithRowsFlipped) {
    const Picture picture = imagegen::SolidPicture(300, 200, 0xFF4080C0u);
    data_[u"scene/pic.jpg"] = imagegen::EncodeJpeg(picture, 100);
    std::vector<uint8_t> mask(300 * 200);
    // Values differ along rows and columns and wrap at 256, so a mask applied upside down would
    // show: texel (0, 0) must have alpha 0, while row 199 starts with 597 - 512 = 85.
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 300; ++x) mask[y * 300 + x] = uint8_t(x + y * 3);
    data_[u"scene/pic.bmp"] = imagegen::EncodeBmp8(300, 200, mask);
    ResourceTextureD3D* texture = Load(u"scene/pic.jpg");
    ASSERT_TRUE(texture && texture->IsLoaded());
    for (uint32_t y = 0; y < 200; y += 9)
        for (uint32_t x = 0; x < 300; x += 13) ASSERT_EQ(Texel(texture, x, y) >> 24, mask[y * 300 + x]);
    // Colours of a flat JPEG at quality 100 come back within 2 per channel.
    const uint32_t t = Texel(texture, 10, 10);
    EXPECT_NEAR(int(t >> 16 & 0xFF), 0x40, 2);
    EXPECT_NEAR(int(t >> 8 & 0xFF), 0x80, 2);
    EXPECT_NEAR(int(t & 0xFF), 0xC0, 2);
}

TEST_F(TextureResourceTest, RefusedMaskFailsTheLoadWithOneLogLineAndNoTexture) {
    data_[u"pic.jpg"] = imagegen::EncodeJpeg(imagegen::SolidPicture(16, 16, 0xFF808080u));
    // An 8-bit mask is accepted, this 24-bit bitmap is not. The load must not fall back to a
    // picture without its mask: the resource exists but holds no texture.
    data_[u"pic.bmp"] = imagegen::EncodeBmp24(16, 16);
    testing::internal::CaptureStderr();
    ResourceTextureD3D* texture = Load(u"pic.jpg");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsLoaded());
    EXPECT_EQ(host_.memory, 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("pic.jpg"), std::string::npos) << err;
}

TEST_F(TextureResourceTest, JpegNameWithAJpeg2000FileOfItsBaseDecodesTheJpeg2000File) {
    const Picture picture = imagegen::PatternPicture(40, 20, false);
    data_[u"hall.jp2"] = imagegen::EncodeJp2(picture, false);
    // Solid black instead of the pattern, and texels are compared exactly, so decoding this file
    // in place of hall.jp2 would show.
    data_[u"hall.jpg"] = imagegen::EncodeJpeg(imagegen::SolidPicture(40, 20, 0xFF000000u));
    ResourceTextureD3D* texture = Load(u"hall.jpg");
    ASSERT_TRUE(texture && texture->IsLoaded());
    EXPECT_EQ(texture->GetImageSize(), (TextureSize{40, 20}));
    for (uint32_t x = 0; x < 40; ++x) ASSERT_EQ(Texel(texture, x, 5), picture.At(x, 5));
}

TEST_F(TextureResourceTest, DecoderIsChosenByTheNameThenByWhatFails) {
    const Picture picture = imagegen::PatternPicture(4, 4, true);
    data_[u"odd.tga.png"] = imagegen::EncodePng(picture, true);  // TGA first, then PNG
    data_[u"real.tga"] = imagegen::EncodeTga(picture);
    data_[u"named.png"] = imagegen::EncodeTga(picture);            // PNG fails, then JPEG finds nothing
    data_[u"other.gif"] = "";                                       // JPEG: neither other.jp2 nor other.jpg
    // 4097 would round up to a side of 8192, and the load is expected to fail.
    data_[u"wide.tga"] = imagegen::EncodeTga(imagegen::SolidPicture(4097, 16, 0xFF000000u));
    EXPECT_TRUE(Load(u"odd.tga.png")->IsLoaded());
    EXPECT_TRUE(Load(u"real.tga")->IsLoaded());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(u"named.png")->IsLoaded());
    EXPECT_FALSE(Load(u"other.gif")->IsLoaded());
    EXPECT_FALSE(Load(u"wide.tga")->IsLoaded());
    EXPECT_FALSE(Load(u"missing.png")->IsLoaded());
    const std::string err = testing::internal::GetCapturedStderr();
    // One log line for each of the four failed loads, even where more than one decoder was tried
    // for a name.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
    for (const char* name : {"named.png", "other.gif", "wide.tga", "missing.png"})
        EXPECT_NE(err.find(name), std::string::npos) << name;
}

TEST_F(TextureResourceTest, DeviceErrorsReachTheHostAndFailTheLoad) {
    data_[u"a.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, false), false);
    for (platform::DeviceResult error : {platform::kErrOutOfVideoMemory, platform::kErrDeviceLost}) {
        // The same name is loaded again in each round and once more after the fault is gone, so a
        // failed load must not be remembered as final. Each failed load reports its error exactly
        // once.
        factory_.Faults().textureResult = error;
        host_.failures.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Load(u"a.png")->IsLoaded());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(host_.failures, std::vector<platform::DeviceResult>{error});
    }
    factory_.Faults().textureResult = platform::kDeviceOk;
    EXPECT_TRUE(Load(u"a.png")->IsLoaded());
    EXPECT_EQ(host_.memory, 8 * 8 * 4);
}

TEST_F(TextureResourceTest, CachingIsGrantedOnlyWithAJpeg2000FileAndUsesTheCache) {
    // hall has a .jp2 next to its .png and door has none; that decides whether the caching both
    // ask for is granted.
    data_[u"scenes/hall.jp2"] = imagegen::EncodeJp2(imagegen::PatternPicture(8, 8, false), false);
    data_[u"scenes/hall.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, false), false);
    data_[u"scenes/door.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, false), false);
    TestCache cache;
    SetTextureCache(&cache);
    const uint32_t hall = ResourceTextureD3D::Acquire(u"Scenes/Hall.png", manager_, true);
    const uint32_t door = ResourceTextureD3D::Acquire(u"scenes/door.png", manager_, true);
    auto* hallTexture = static_cast<ResourceTextureD3D*>(manager_.GetResource(hall, true));
    EXPECT_TRUE(hallTexture->IsCaching()); // the name is lower-cased for the probe
    EXPECT_FALSE(static_cast<ResourceTextureD3D*>(manager_.GetResource(door, true))->IsCaching());

    // A miss decodes and writes the cache; a hit decodes nothing.
    data_[u"Scenes/Hall.png"] = data_[u"scenes/hall.png"];
    EXPECT_TRUE(ResourceTextureD3D::Get(manager_, hall)->IsLoaded());
    EXPECT_EQ(cache.reads, 1);
    EXPECT_EQ(cache.writes, 1);
    hallTexture->Unload();
    cache.hit = true;
    // With this file erased, a picture of 2 x 2 can only come from the cache.
    data_.erase(u"Scenes/Hall.png");
    EXPECT_TRUE(ResourceTextureD3D::Get(manager_, hall)->IsLoaded());
    EXPECT_EQ(hallTexture->GetImageSize(), (TextureSize{2, 2}));
    EXPECT_EQ(cache.writes, 1);
    ResourceTextureD3D::Get(manager_, door);
    EXPECT_EQ(cache.reads, 2); // not asked for the texture without caching
}

TEST_F(TextureResourceTest, NoDeviceNoTexture) {
    data_[u"a.png"] = imagegen::EncodePng(imagegen::PatternPicture(8, 8, false), false);
    // Taken out rather than released, and put back at the end so that the destructor can release
    // it.
    platform::Device* device = std::exchange(host_.device, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(u"a.png")->IsLoaded());
    testing::internal::GetCapturedStderr();
    host_.device = device;
}
