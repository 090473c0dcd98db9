/*
 * Checks the disk cache that keeps decoded JPEG 2000 pictures as TGA files: how its paths are
 * built, when the disk has room, and when a load reads the cache instead of decoding. The fixture
 * serves the picture from memory and points the user data folder at a temporary one. Tests then
 * force fresh loads through the resource manager, and compare the source's read count with the
 * file on disk to tell a decode from a cache hit. Texture host, cache and free-space probe are
 * installed globally, so they have to be set before the first load and taken away again
 * afterwards.
 */
#include "engine/render/texcache/TextureCache.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/resources/IRenderedFrames.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/textures/TextureHost.h"
#include "platform/device/SoftwareDevice.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tools/imagegen/ImageGen.h"
#include "tests/support/MemorySource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

// The game files of the test, in memory.
class MemorySource : public tolvtest::MemorySource {
public:
    // Works on the caller's map, not on a snapshot: the fixture puts the picture in after building
    // the source, and one test damages it later still.
    explicit MemorySource(std::map<WString, std::string>& files) : tolvtest::MemorySource(files, u"data") {}
};

class TestHost : public ITextureHost {
public:
    platform::Device* GetTextureDevice() override { return device; }
    void AddTextureMemory(int64_t) override {}
    void TextureCreationFailed(platform::DeviceResult) override {}
    platform::Device* device = nullptr;
};

// A frame count that stands still, so no result depends on frames passing.
class Frames : public IRenderedFrames {
public:
    uint32_t GetRenderedFrameCount() const override { return 0; }
};

constexpr const char16_t* kImage = u"scenes\\bg\\hall.jp2";
constexpr const char* kVersion = "1.02.00345";

class TextureCacheTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so XDG_DATA_HOME already points into home_
    // when storage_ is made, and storage_ exists before cache_ takes its address. Moving the
    // declarations could send the cache into the real user folder.
    TextureCacheTest() : env_("XDG_DATA_HOME", home_.Path().c_str()), storage_(u"CacheTest"), cache_(&storage_, Utf8ToWide(kVersion)) {
        platform::PresentParameters p;
        EXPECT_EQ(factory_.CreateDevice(0, platform::DeviceType::Hal, nullptr, 0, &p, &host_.device),
                  platform::kDeviceOk);
        SetTextureHost(&host_);
        SetTextureCache(&cache_);
        auto source = std::make_unique<MemorySource>(data_);
        // The file manager takes over ownership; the raw pointer is kept only to read the counts
        // and is good as long as files_ lives.
        source_ = source.get();
        files_.AddSource(std::move(source));
        manager_.SetFrameSource(&frames_);
        // The probe reads freeBytes_ at each call, so a test can change the free space after
        // construction. It holds this, which is why the destructor has to remove it.
        SetFreeSpaceProbe([this](const WString&, uint64_t& bytes) {
            bytes = freeBytes_;
            return true;
        });
        picture_ = imagegen::PatternPicture(300, 200, true);
        data_[kImage] = imagegen::EncodeJp2(picture_, true);
        EXPECT_TRUE(storage_.EnsureLocalDataFolder(true));
    }
    ~TextureCacheTest() override {
        // The manager shuts down first, while the host, the cache and the device its textures came
        // from are still there. Then the globals are cleared so none points into a dead fixture,
        // and the device goes last.
        manager_.Shutdown();
        SetFreeSpaceProbe({});
        SetTextureCache(nullptr);
        SetTextureHost(nullptr);
        if (host_.device) host_.device->Release();
    }

    fs::path CacheFile(const char* version = kVersion) const {
        // The image's folders are repeated below the version folder and the ending becomes tga, so
        // kImage is expected at cache/1.02.00345/scenes/bg/hall.tga.
        return fs::path(ToSystemPath(storage_.GetLocalDataFolder())) / "cache" / version / "scenes" / "bg" / "hall.tga";
    }
    // Loads the image afresh (the resource dropped first when it is there).
    ResourceTextureD3D* Load() {
        // Acquire gives the same picture's resource again on later calls, so without the Unload
        // the texture still in memory could be returned, and neither the decoder nor the cache
        // would run. The result may be null when loading fails; callers check it.
        const uint32_t id = ResourceTextureD3D::Acquire(kImage, manager_, true);
        EXPECT_NE(id, 0u);
        auto* peeked = dynamic_cast<ResourceTextureD3D*>(manager_.GetResource(id, true));
        if (peeked) peeked->Unload();
        return ResourceTextureD3D::Get(manager_, id);
    }
    // Collects only the picture's own texels, row by row, leaving out the padding of the larger
    // texture. The bytes are joined lowest first, so alpha ends up in the top eight bits.
    static std::vector<uint32_t> Texels(ResourceTextureD3D* texture) {
        std::vector<uint32_t> out;
        TextureLock lock(texture->GetTexture());
        for (uint32_t y = 0; y < texture->GetImageSize().height; ++y)
            for (uint32_t x = 0; x < texture->GetImageSize().width; ++x) {
                const uint8_t* p = lock.Row(y) + size_t(x) * 4;
                out.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            }
        return out;
    }
    // Counts reads of the picture's own file, which stand for decodes because a cache hit doesn't
    // open it. The count is 0 until the first read.
    int Decodes() const { return source_->reads.count(kImage) ? source_->reads.at(kImage) : 0; }

    tolvtest::TempDir home_;
    tolvtest::ScopedEnv env_;
    StorageRoot storage_;
    TextureCache cache_;
    platform::SoftwareDeviceFactory factory_;
    TestHost host_;
    std::map<WString, std::string> data_;
    MemorySource* source_ = nullptr;
    FileManager files_;
    Frames frames_;
    ResourceManager manager_;
    imagegen::Picture picture_;
    // 8 GiB, well above the 500 MiB the cache asks for, so writing is allowed unless a test lowers
    // it.
    uint64_t freeBytes_ = uint64_t(8) << 30;
};

} // namespace

TEST(TextureCachePathTest, NamesTheFileUnderTheVersionFolder) {
    const struct {
        const char16_t* version;
        const char16_t* image;
        const char16_t* path;
    } cases[] = {
        {u"1.02.00345", u"Scenes\\bg\\hall.jp2", u"cache\\1.02.00345\\Scenes\\bg\\hall.tga"},
        {u"", u"Scenes\\bg\\hall.jp2", u"cache\\Scenes\\bg\\hall.tga"},
        {u"1.00.00001", u"hall", u"cache\\1.00.00001\\hall.tga"},
        {u"1.00.00001", u"..\\..\\outside.jp2", u""},
        {u"1.00.00001", u"/etc/outside.jp2", u""},
        {u"1.00.00001", u"", u""},
    };
    // The cases show three rules: an empty version leaves out its folder, a name without an ending
    // still gets .tga, and an empty, absolute or upward-climbing name gives an empty path, so
    // nothing lands outside the cache folder.
    for (const auto& c : cases)
        EXPECT_EQ(TextureCache::MakeCachePath(c.version, c.image), c.path) << WideToUtf8(c.image);
}

TEST(TextureCachePathTest, RoomNeedsMoreThan500MiBFree) {
    uint64_t freeBytes = 0;
    bool known = true;
    // The probe refers to this function's locals and must be removed before they go out of scope.
    SetFreeSpaceProbe([&](const WString&, uint64_t& bytes) {
        bytes = freeBytes;
        return known;
    });
    const struct {
        uint64_t free;
        bool known;
        bool room;
    } cases[] = {
        {uint64_t(400) << 20, true, false},
        {524287999, true, false},
        {524288000, true, true},
        {0, false, true}, // the free space cannot be learnt
    };
    // The limit is 500 * 1048576 = 524288000 bytes. Exactly that much already counts as room, one
    // byte less doesn't, and an unknown amount counts as room too.
    for (const auto& c : cases) {
        freeBytes = c.free;
        known = c.known;
        EXPECT_EQ(TextureCacheHasRoom(u"/somewhere/"), c.room) << c.free;
    }
    EXPECT_TRUE(TextureCacheHasRoom(u"")); // no local-data folder
    SetFreeSpaceProbe({});
    EXPECT_TRUE(TextureCacheHasRoom(u"/")); // the real disk answers somehow
}

TEST_F(TextureCacheTest, TheFirstDecodeWritesABottomUpTgaOfThePictureOnly) {
    ResourceTextureD3D* texture = Load();
    ASSERT_TRUE(texture && texture->IsLoaded());
    ASSERT_TRUE(texture->IsCaching());
    // Both sides go up to the next power of two, 300 to 512 and 200 to 256, while the file checked
    // below holds just the 300 by 200 picture.
    EXPECT_EQ(texture->GetTextureSize(), (TextureSize{512, 256}));
    ASSERT_TRUE(fs::exists(CacheFile()));
    EXPECT_FALSE(fs::exists(CacheFile().string() + ".tmp"));
    const std::string file = tolvtest::ReadFileBytes(CacheFile());
    // An 18-byte header and four bytes per pixel: 18 + 240000 = 240018.
    ASSERT_EQ(file.size(), 18u + 300 * 200 * 4);
    // Uncompressed true colour is type 2. Width and height are stored low byte first, so 300 is
    // 44, 1. After the 32 bits per pixel, the 8 states eight alpha bits and leaves the origin at
    // the bottom left.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300 & 0xFF, 300 >> 8, 200, 0, 32, 8};
    EXPECT_EQ(file.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    const std::vector<uint32_t> texels = Texels(texture);
    for (uint32_t y : {0u, 1u, 99u, 199u})
        for (uint32_t x : {0u, 7u, 299u}) {
            // The rows are stored upside down: picture row 0 is file row 199 and starts at 18 +
            // 199 * 300 * 4 = 238818, while row 199 starts right after the header.
            const size_t at = 18 + (size_t(199 - y) * 300 + x) * 4;
            uint32_t stored = 0;
            for (int b = 0; b < 4; ++b) stored |= uint32_t(uint8_t(file[at + size_t(b)])) << (8 * b);
            EXPECT_EQ(stored, texels[size_t(y) * 300 + x]) << x << "," << y;
        }
}

TEST_F(TextureCacheTest, LaterLoadsReadTheCacheInsteadOfDecoding) {
    const std::vector<uint32_t> first = Texels(Load());
    EXPECT_EQ(Decodes(), 1);
    // Taken before the second load, so that an unchanged time at the end shows a cache hit doesn't
    // write the file again.
    const auto written = fs::last_write_time(CacheFile());
    ResourceTextureD3D* again = Load();
    ASSERT_TRUE(again && again->IsLoaded());
    EXPECT_EQ(Decodes(), 1); // the picture's own file was not read again
    EXPECT_EQ(again->GetImageSize(), (TextureSize{300, 200}));
    EXPECT_EQ(again->GetTextureSize(), (TextureSize{512, 256}));
    EXPECT_EQ(Texels(again), first);
    EXPECT_EQ(fs::last_write_time(CacheFile()), written);
}

TEST_F(TextureCacheTest, BadCacheFilesAreDecodedPastAndWrittenAgain) {
    const std::string good = [&] {
        Load();
        return tolvtest::ReadFileBytes(CacheFile());
    }();
    std::string bits24 = good;
    // Byte 16 holds the bits per pixel; the pixel data stays as it was.
    bits24[16] = 24;
    std::string tooWide = good;
    // The width is in bytes 12 and 13, low byte first: 0x01 + 0x10 * 256 gives 4097.
    tooWide[12] = char(0x01);
    tooWide[13] = char(0x10); // 4097
    const std::map<std::string, std::string> cases = {
        {"24 bits", bits24},
        {"too wide", tooWide},
        {"short header", good.substr(0, 10)},
        {"short pixels", good.substr(0, good.size() - 1)},
        {"empty", ""},
    };
    int decodes = Decodes();
    for (const auto& [what, bytes] : cases) {
        // Each round overwrites the good file left by the round before. One more decode shows the
        // bad bytes were refused, and the comparison shows they were replaced.
        tolvtest::WriteFileBytes(CacheFile(), bytes);
        ResourceTextureD3D* texture = Load();
        ASSERT_TRUE(texture && texture->IsLoaded()) << what;
        EXPECT_EQ(Decodes(), ++decodes) << what;
        EXPECT_EQ(tolvtest::ReadFileBytes(CacheFile()), good) << what;
    }
}

TEST_F(TextureCacheTest, NothingIsWrittenWithoutRoomOnTheDisk) {
    freeBytes_ = uint64_t(400) << 20;
    // Two loads are needed: with no file written, the second has to decode again.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(Load()->IsLoaded());
        EXPECT_EQ(Decodes(), i);
    }
    EXPECT_FALSE(fs::exists(CacheFile()));
    // The folders are missing as well, so room is checked before anything is created.
    EXPECT_FALSE(fs::exists(CacheFile().parent_path()));
}

TEST_F(TextureCacheTest, ANewVersionStartsWithAnEmptyCache) {
    Load();
    ASSERT_TRUE(fs::exists(CacheFile()));
    TextureCache newer(&storage_, u"1.03.00001");
    SetTextureCache(&newer);
    Load();
    // The other version looks in its own folder, finds nothing there and decodes again.
    EXPECT_EQ(Decodes(), 2);
    EXPECT_TRUE(fs::exists(CacheFile("1.03.00001")));
    // The local cache dies before the fixture's destructor shuts the manager down, so the
    // fixture's own cache has to be back in place by then.
    SetTextureCache(&cache_);
}

TEST_F(TextureCacheTest, OnlyImagesWithAJpeg2000FileAreCached) {
    data_[u"scenes\\plain.png"] = imagegen::EncodePng(picture_, true);
    const uint32_t id = ResourceTextureD3D::Acquire(u"scenes\\plain.png", manager_, true);
    ResourceTextureD3D* texture = ResourceTextureD3D::Get(manager_, id);
    ASSERT_TRUE(texture && texture->IsLoaded());
    EXPECT_FALSE(texture->IsCaching());
    // Looks for the top cache folder, so a file under any version or name would be noticed.
    EXPECT_FALSE(fs::exists(fs::path(ToSystemPath(storage_.GetLocalDataFolder())) / "cache"));
}

TEST_F(TextureCacheTest, AFileInTheWayOfTheFoldersFailsTheWriteOnly) {
    fs::create_directories(CacheFile().parent_path().parent_path());
    // A plain file now stands where the folder "bg" should be, so the cache can't create its path,
    // yet the decoded picture must still arrive.
    tolvtest::WriteFileBytes(CacheFile().parent_path(), "in the way");
    ResourceTextureD3D* texture = Load();
    ASSERT_TRUE(texture && texture->IsLoaded());
    EXPECT_EQ(Decodes(), 1);
    EXPECT_TRUE(fs::is_regular_file(CacheFile().parent_path()));
}

TEST_F(TextureCacheTest, APictureThatFailsToDecodeIsNeitherLoadedNorCached) {
    // Keeps the first third of the file, so it still exists and can be read but its picture data
    // breaks off.
    data_[kImage] = data_[kImage].substr(0, data_[kImage].size() / 3);
    for (int i = 1; i <= 2; ++i) {
        ResourceTextureD3D* texture = Load();
        EXPECT_TRUE(!texture || !texture->IsLoaded());
        EXPECT_EQ(Decodes(), i); // tried again, never taken from a cache file
    }
    EXPECT_FALSE(fs::exists(CacheFile()));
    EXPECT_FALSE(fs::exists(CacheFile().string() + ".tmp"));
}
