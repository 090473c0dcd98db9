/*
 * Plays Theora videos generated in memory and checks which frame lands in the image, when, and in
 * what colours. Numbered clips carry their frame number as brightness, which FrameShown() reads
 * back from the centre pixel. The fixture replaces the video clock with now_, in milliseconds, so
 * a test moves time itself and then calls Update(), which writes to FakeImage when a frame is due.
 * At the usual 25 frames a second a period is 40 ms. Further tests cover pausing, looping, broken
 * files and alpha taken from a second video.
 */
#include "engine/render/video/aTheoraAVideo.h"
#include "engine/render/video/aTheoraVideo.h"

#include "engine/core/files/FileManager.h"
#include "tools/videogen/VideoGen.h"
#include "tests/support/MemorySource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

using namespace TolvEngine;

namespace {

// Game files in memory.
// The game files of the test, in memory.
class MemorySource : public tolvtest::MemorySource {
public:
    explicit MemorySource(std::map<WString, std::string>& files) : tolvtest::MemorySource(files, u"data") {}
};

// The image a video writes into.
class FakeImage : public IVideoImage {
public:
    bool ReadPixels(uint8_t* buffer, uint32_t width, uint32_t height) override {
        if (pixels.size() != size_t(width) * height * 4) return false;
        std::copy(pixels.begin(), pixels.end(), buffer);
        return true;
    }
    void WritePixels(const uint8_t* buffer, uint32_t width, uint32_t height) override {
        pixels.assign(buffer, buffer + size_t(width) * height * 4);
        ++writes;
    }
    // Byte 0 is blue, 1 green, 2 red, 3 alpha. The image keeps no width of its own, so the caller
    // gives it, and pixels must already hold a picture of that width.
    uint8_t Byte(uint32_t x, uint32_t y, uint32_t byte, uint32_t width) const {
        return pixels[(size_t(y) * width + x) * 4 + byte];
    }

    std::vector<uint8_t> pixels;
    int writes = 0;
};

constexpr uint32_t kSide = 32;

// Frame i is flat luma 40 + 20 i: decoded grey 24 + 20 i.
std::string NumberedVideo(uint32_t frames, uint32_t fps = 25, bool otherStream = false) {
    videogen::VideoSpec layout;
    layout.width = layout.height = kSide;
    layout.fpsNumerator = fps;
    layout.withOtherStream = otherStream;
    std::vector<videogen::Frame> list;
    // Luma wraps after frame 10: 40 + 20 * 11 = 260 becomes 4. Longer clips suit tests that count
    // pictures, not tests that read frame numbers.
    for (uint32_t i = 0; i < frames; ++i) list.push_back(videogen::FlatFrame(kSide, kSide, uint8_t(40 + 20 * i)));
    return videogen::EncodeTheora(layout, list);
}

// The frame number a grey pixel shows, or -1.
int FrameShown(uint8_t grey) {
    // Coding may shift the grey a little: 66 gives 2.1 and still reads as frame 2, while 74 gives
    // 2.5 and yields -1.
    const double n = (double(grey) - 24.0) / 20.0;
    return std::abs(n - std::round(n)) < 0.15 ? int(std::round(n)) : -1;
}

class TheoraVideoTest : public ::testing::Test {
protected:
    TheoraVideoTest() {
        files_.AddSource(std::make_unique<MemorySource>(data_));
        // The member is read at each call, so changing now_ is enough. The function captures this,
        // so the destructor has to remove it.
        SetVideoClock([this] { return now_; });
    }
    ~TheoraVideoTest() override { SetVideoClock({}); }

    // The frame in the image (its centre pixel).
    int Shown() const { return image_.pixels.empty() ? -1 : FrameShown(image_.Byte(kSide / 2, kSide / 2, 0, kSide)); }

    std::map<WString, std::string> data_;
    FileManager files_;
    FakeImage image_;
    double now_ = 0.0;
};

} // namespace

TEST_F(TheoraVideoTest, OpensWithTheFrameSizeAndPlaysEachFrameInTurn) {
    data_[u"clip.ogv"] = NumberedVideo(4);
    aTheoraVideo video(&image_, u"clip.ogv");
    EXPECT_FALSE(video.IsOpen()); // nothing opens before it is asked
    ASSERT_TRUE(video.Open(false));
    EXPECT_EQ(video.GetWidth(), kSide);
    EXPECT_EQ(video.GetHeight(), kSide);
    for (int frame = 0; frame < 4; ++frame, now_ += 40.0) {
        ASSERT_TRUE(video.Update()) << frame;
        EXPECT_EQ(Shown(), frame);
        EXPECT_EQ(image_.Byte(0, 0, 3, kSide), 255);
    }
    EXPECT_EQ(video.GetFramesShown(), 4u);
}

TEST_F(TheoraVideoTest, PureGreyBecomesGrey112) {
    videogen::VideoSpec layout;
    // Chroma 128 is neutral, and luma is lowered by 16 without being stretched: 128 - 16 = 112 in
    // all three colours.
    data_[u"grey.ogv"] = videogen::EncodeTheora(layout, {videogen::FlatFrame(32, 32, 128, 128, 128)});
    aTheoraVideo video(&image_, u"grey.ogv");
    ASSERT_TRUE(video.Open(false));
    ASSERT_TRUE(video.Update());
    for (uint32_t y = 0; y < 32; y += 5)
        for (uint32_t x = 0; x < 32; x += 5) {
            for (uint32_t b = 0; b < 3; ++b) EXPECT_NEAR(image_.Byte(x, y, b, 32), 112, 1) << x << "," << y;
            EXPECT_EQ(image_.Byte(x, y, 3, 32), 255);
        }
}

TEST_F(TheoraVideoTest, PicturesKeepTheirRowsTopDown) {
    videogen::VideoSpec layout;
    videogen::Frame frame = videogen::FlatFrame(32, 32, 200);
    // The first 32 * 16 luma bytes are rows 0 to 15. Rows 4 and 28 are read well away from the
    // edge between the halves, giving 30 - 16 = 14 and 200 - 16 = 184.
    for (size_t i = 0; i < 32 * 16; ++i) frame.y[i] = 30; // dark top half
    data_[u"halves.ogv"] = videogen::EncodeTheora(layout, {frame});
    aTheoraVideo video(&image_, u"halves.ogv");
    ASSERT_TRUE(video.Open(false));
    ASSERT_TRUE(video.Update());
    EXPECT_NEAR(image_.Byte(16, 4, 0, 32), 14, 2);
    EXPECT_NEAR(image_.Byte(16, 28, 0, 32), 184, 2);
}

TEST_F(TheoraVideoTest, TwentyFiveFramesASecondShowOn25Of60Updates) {
    data_[u"clip.ogv"] = NumberedVideo(30);
    aTheoraVideo video(&image_, u"clip.ogv");
    ASSERT_TRUE(video.Open(false));
    int shown = 0;
    for (int update = 0; update < 60; ++update) {
        // Worked out from the update number rather than summed, so no rounding error builds up.
        // The last update is at 983.3 ms; frames fall due at 0, 40 and so on to 960, which makes
        // 25, so the 30 in the file do not run out.
        now_ = update * 1000.0 / 60.0;
        shown += video.Update() ? 1 : 0;
    }
    EXPECT_EQ(shown, 25);
    EXPECT_EQ(image_.writes, 25);
}

TEST_F(TheoraVideoTest, ALateUpdateDecodesOneFrameAndSkipsTheMissedPeriods) {
    data_[u"clip.ogv"] = NumberedVideo(6);
    aTheoraVideo video(&image_, u"clip.ogv");
    ASSERT_TRUE(video.Open(false));
    // The due times 0, 40 and 80 ms have passed, yet one update shows one frame; the two missed
    // ones are not made up.
    now_ = 100.0; // 2.5 periods late
    ASSERT_TRUE(video.Update());
    EXPECT_EQ(Shown(), 0);
    now_ = 119.0;
    EXPECT_FALSE(video.Update()); // the schedule moved 3 periods: next at 120 ms
    now_ = 120.0;
    ASSERT_TRUE(video.Update());
    EXPECT_EQ(Shown(), 1); // the next frame of the file, none skipped in it
}

TEST_F(TheoraVideoTest, APausedVideoKeepsItsPictureWhileTimePasses) {
    data_[u"clip.ogv"] = NumberedVideo(6);
    aTheoraVideo video(&image_, u"clip.ogv");
    ASSERT_TRUE(video.Open(false));
    ASSERT_TRUE(video.Update());
    video.SetPaused(true);
    EXPECT_TRUE(video.IsPaused());
    // Nine updates from 40 to 360 ms, each on a due time; the loop leaves now_ at 400. The next
    // picture is still frame 1, so pausing uses up no frames of the file.
    for (now_ = 40.0; now_ < 400.0; now_ += 40.0) EXPECT_FALSE(video.Update());
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(image_.writes, 1);
    video.SetPaused(false);
    ASSERT_TRUE(video.Update()); // at 400 ms, where the schedule has moved on to
    EXPECT_EQ(Shown(), 1);
}

TEST_F(TheoraVideoTest, WithoutLoopTheLastFrameStaysAndTheVideoCloses) {
    data_[u"clip.ogv"] = NumberedVideo(3);
    aTheoraVideo video(&image_, u"clip.ogv");
    ASSERT_TRUE(video.Open(false));
    // The fourth update, at 120 ms, finds no frame left but still returns true. A true result is
    // therefore no proof of a new picture; IsOpen() tells that the end was reached.
    for (int i = 0; i < 4; ++i, now_ += 40.0) EXPECT_TRUE(video.Update());
    EXPECT_FALSE(video.IsOpen());
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(image_.writes, 4); // the end repeats the last frame once
    EXPECT_FALSE(video.Update());
    EXPECT_EQ(image_.writes, 4);
}

TEST_F(TheoraVideoTest, WithLoopTheFirstFrameFollowsTheLast) {
    data_[u"clip.ogv"] = NumberedVideo(3);
    aTheoraVideo video(&image_, u"clip.ogv");
    ASSERT_TRUE(video.Open(true));
    std::vector<int> shown;
    // Seven updates pass the end twice. Unlike without loop, the end takes no update of its own:
    // frame 0 comes one period after frame 2.
    for (int i = 0; i < 7; ++i, now_ += 40.0) {
        ASSERT_TRUE(video.Update());
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_TRUE(video.IsOpen());
}

TEST_F(TheoraVideoTest, StreamsOfOtherCodecsAreSkipped) {
    data_[u"mixed.ogv"] = NumberedVideo(4, 25, true);
    aTheoraVideo video(&image_, u"mixed.ogv");
    ASSERT_TRUE(video.Open(false));
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i, now_ += 40.0) {
        ASSERT_TRUE(video.Update());
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TheoraVideoTest, BrokenFilesLeaveTheVideoClosed) {
    const std::string good = NumberedVideo(2);
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"not ogg", std::string(5000, 'x')},
        {"first page only", good.substr(0, 80)},
        {"cut inside the headers", good.substr(0, 300)},
        {"no theora stream", [] {
             // Only the other codec's stream: the Theora stream left out.
             videogen::VideoSpec layout;
             layout.withOtherStream = true;
             const std::string mixed = videogen::EncodeTheora(layout, {});
             // An Ogg page header has 27 bytes plus one length byte per segment, so 28 + 12 covers
             // a page holding a single packet of 12 bytes.
             return mixed.substr(0, 28 + 12); // its first page alone
         }()},
        {"4:4:4 chroma", [] {
             videogen::VideoSpec layout;
             layout.chroma = 444;
             return videogen::EncodeTheora(layout, {videogen::PatternFrame(32, 32, 0)});
         }()},
        {"4:2:2 chroma", [] {
             videogen::VideoSpec layout;
             layout.chroma = 422;
             return videogen::EncodeTheora(layout, {videogen::PatternFrame(32, 32, 0)});
         }()},
        {"frame too wide", [] {
             videogen::VideoSpec layout;
             // The excess is 16 because Theora codes frames in blocks of 16 pixels a side.
             layout.width = kMaxVideoSide + 16;
             layout.height = 16;
             return videogen::EncodeTheora(layout, {});
         }()},
    };
    for (const auto& [what, bytes] : cases) {
        if (what != "empty") {
            ASSERT_FALSE(bytes.empty()) << what;
        }
        data_[u"bad.ogv"] = bytes;
        aTheoraVideo video(&image_, u"bad.ogv");
        EXPECT_FALSE(video.Open(false)) << what;
        EXPECT_FALSE(video.IsOpen()) << what;
        // Lets a period pass, so that Update() cannot return false merely because no frame is due
        // yet.
        now_ += 40.0;
        EXPECT_FALSE(video.Update()) << what;
    }
    aTheoraVideo missing(&image_, u"missing.ogv");
    EXPECT_FALSE(missing.Open(true));
    EXPECT_EQ(image_.writes, 0);
}

TEST_F(TheoraVideoTest, DamagedPicturesDecodeAsTheyComeAndNeverCrash) {
    std::string bytes = NumberedVideo(8);
    // Scribble over the picture data after the headers, and cut the end off.
    const size_t headers = NumberedVideo(0).size();
    ASSERT_LT(headers + 100, bytes.size());
    for (size_t i = headers + 30; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x5A);
    data_[u"damaged.ogv"] = bytes.substr(0, bytes.size() - 40);
    aTheoraVideo video(&image_, u"damaged.ogv");
    ASSERT_TRUE(video.Open(true));
    // Results are ignored, because a damaged frame may or may not give a picture. With 30 updates
    // for 8 frames and looping on, playback can also run past the cut end and start over.
    for (int i = 0; i < 30; ++i, now_ += 40.0) video.Update();
    EXPECT_GT(image_.writes, 0);
}

TEST_F(TheoraVideoTest, AnAlphaVideoAloneSetsOnlyTheImagesAlpha) {
    data_[u"mask.ogv"] = NumberedVideo(2);
    // The colours have to survive, so the image needs a full-size picture before the video starts;
    // on an empty one ReadPixels() fails. Alpha starts at 0, so the 24 found later comes from the
    // video.
    image_.pixels.assign(size_t(kSide) * kSide * 4, 0);
    for (size_t i = 0; i < image_.pixels.size(); i += 4) {
        image_.pixels[i] = 10;
        image_.pixels[i + 1] = 20;
        image_.pixels[i + 2] = 30;
    }
    std::unique_ptr<IImageSource> video = CreateVideoSource(u"mask.ogv", u"", &image_);
    ASSERT_TRUE(video->Open(false));
    ASSERT_TRUE(video->Update());
    EXPECT_EQ(image_.Byte(5, 5, 0, kSide), 10);
    EXPECT_EQ(image_.Byte(5, 5, 1, kSide), 20);
    EXPECT_EQ(image_.Byte(5, 5, 2, kSide), 30);
    EXPECT_NEAR(image_.Byte(5, 5, 3, kSide), 24, 2); // luma 40 - 16
}

TEST_F(TheoraVideoTest, AColourVideoTakesItsAlphaFromTheAlphaVideosBrightness) {
    videogen::VideoSpec layout;
    data_[u"colour.ogv"] =
        videogen::EncodeTheora(layout, {videogen::FlatFrame(32, 32, 100, 90, 200), videogen::FlatFrame(32, 32, 128)});
    data_[u"alpha.ogv"] = NumberedVideo(2);
    std::unique_ptr<IImageSource> video = CreateVideoSource(u"alpha.ogv", u"colour.ogv", &image_);
    ASSERT_NE(dynamic_cast<aTheoraAVideo*>(video.get()), nullptr);
    ASSERT_TRUE(video->Open(false));
    EXPECT_EQ(video->GetWidth(), 32u);
    ASSERT_TRUE(video->Update());
    // Luma 100 gives 84 before colour is added. Cb 90 lies below the neutral 128 and pulls blue
    // down to 18; Cr 200 lies above it, lifting red to 209 and lowering green to 47.
    EXPECT_NEAR(image_.Byte(8, 8, 0, 32), 18, 2);
    EXPECT_NEAR(image_.Byte(8, 8, 1, 32), 47, 2);
    EXPECT_NEAR(image_.Byte(8, 8, 2, 32), 209, 2);
    EXPECT_NEAR(image_.Byte(8, 8, 3, 32), 24, 2);
    video->SetPaused(true);
    // The second frames would be due now, but the pause holds both files. At 80 ms each gives its
    // second frame, still in step: colour 128 - 16 = 112 and alpha 60 - 16 = 44.
    now_ = 40.0;
    EXPECT_FALSE(video->Update());
    video->SetPaused(false);
    now_ = 80.0;
    ASSERT_TRUE(video->Update());
    EXPECT_NEAR(image_.Byte(8, 8, 0, 32), 112, 2);
    EXPECT_NEAR(image_.Byte(8, 8, 3, 32), 44, 2);
    EXPECT_EQ(video->GetFramesShown(), 2u);
}

TEST_F(TheoraVideoTest, APairedVideoNeedsBothFilesOfOneSize) {
    data_[u"colour.ogv"] = NumberedVideo(2);
    videogen::VideoSpec small;
    small.width = small.height = 16;
    data_[u"small.ogv"] = videogen::EncodeTheora(small, {videogen::FlatFrame(16, 16, 50)});
    // The colour file is good, but the pair must stay closed as a whole when its partner is
    // missing.
    aTheoraAVideo missingAlpha(&image_, u"colour.ogv", u"missing.ogv");
    EXPECT_FALSE(missingAlpha.Open(false));
    EXPECT_FALSE(missingAlpha.IsOpen());
    aTheoraAVideo otherSize(&image_, u"colour.ogv", u"small.ogv");
    EXPECT_FALSE(otherSize.Open(false));
    EXPECT_FALSE(otherSize.Update());
    EXPECT_EQ(image_.writes, 0);
}

TEST_F(TheoraVideoTest, OnlyAColourNameGivesAFullColourVideo) {
    data_[u"clip.ogv"] = NumberedVideo(1);
    std::unique_ptr<IImageSource> video = CreateVideoSource(u"", u"clip.ogv", &image_);
    auto* single = dynamic_cast<aTheoraVideo*>(video.get());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetFileName(), u"clip.ogv");
    ASSERT_TRUE(video->Open(false));
    ASSERT_TRUE(video->Update());
    EXPECT_EQ(image_.Byte(3, 3, 3, kSide), 255);
}

TEST_F(TheoraVideoTest, ALongerVideoIsReadChunkByChunkToItsEnd) {
    videogen::VideoSpec layout;
    layout.width = 128;
    layout.height = 96;
    std::vector<videogen::Frame> frames;
    for (uint32_t i = 0; i < 40; ++i) frames.push_back(videogen::PatternFrame(128, 96, i));
    data_[u"long.ogv"] = videogen::EncodeTheora(layout, frames);
    // Guards the point of the test: the file must be bigger than two chunks, so that one read
    // cannot take it in whole.
    ASSERT_GT(data_[u"long.ogv"].size(), 2 * kVideoReadChunk);
    aTheoraVideo video(&image_, u"long.ogv");
    ASSERT_TRUE(video.Open(false));
    int updates = 0;
    // The limit of 100 ends the loop should the video never close.
    for (; video.IsOpen() && updates < 100; ++updates, now_ += 40.0) ASSERT_TRUE(video.Update());
    EXPECT_EQ(updates, 41); // 40 frames, then the end
    // The bright band of the last frame sits where the generator put it (blue tinted by Cb 68).
    EXPECT_NEAR(image_.Byte(4, 0, 0, 128), 100, 4);
    EXPECT_LT(image_.Byte(12, 0, 0, 128), 10);
}
