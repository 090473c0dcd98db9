// Whole-program run with frame capture: the frames asked for are written as
// PNG files, show a picture, and hold exactly the pixels the device presented.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

// The 64-bit FNV-1a of the pixels as the device presents them (bytes blue,
// green, red, alpha), computed from the decoded file.
bool HashPng(const std::filesystem::path& path, uint64_t& hash, size_t& colours) {
    png_image image{};
    // libpng refuses to begin a read unless the version is set first.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two read calls, this makes libpng convert any file to four bytes a pixel,
    // which the buffer size and the loop below rely on.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, so no stray bytes enter the hash.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    hash = 0xCBF29CE484222325ull;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < pixels.size(); ++i) {
        hash ^= pixels[i];
        hash *= 0x100000001B3ull;
        // Runs at a pixel's last byte: i = 3 packs bytes 0 to 2. Alpha is left out, so pixels
        // differing only in alpha count as one colour.
        if (i % 4 == 3)
            seen.insert(uint32_t(pixels[i - 3]) | uint32_t(pixels[i - 2]) << 8 | uint32_t(pixels[i - 1]) << 16);
    }
    colours = seen.size();
    return true;
}

TEST(FrameDumpProgram, WritesTheAskedFramesAsTheDevicePresentedThem) {
    tolvtest::TempDir dump;
    tolvtest::ProgramOptions options;
    options.frameLimit = 40;
    options.env["TOLV_FRAME_DUMP"] = dump.Path().string();
    options.env["TOLV_FRAME_DUMP_FRAMES"] = "1,30-32";
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dump.Path())) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"frame_000001.png", "frame_000030.png", "frame_000031.png",
                                             "frame_000032.png", "frame_hashes.txt"}));

    std::map<std::string, std::string> listed;
    std::istringstream list(tolvtest::ReadFileBytes(dump.Path() / "frame_hashes.txt"));
    for (std::string name, hash; list >> name >> hash;) listed[name] = hash;
    // Without this count an empty list would skip the loop and pass.
    EXPECT_EQ(listed.size(), 4u);
    for (const auto& [name, hash] : listed) {
        uint64_t h = 0;
        size_t colours = 0;
        ASSERT_TRUE(HashPng(dump.Path() / name, h, colours)) << name;
        // Sixteen digits and the terminator; the zero padding matters because the hashes are
        // compared as text.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        EXPECT_EQ(hash, hex) << name;
        // Frame 1 need only match its hash; a frame of one flat colour would count 1 here and
        // fail.
        if (name != "frame_000001.png") {
            EXPECT_GT(colours, 16u) << name << " looks blank";
        }
    }
}

} // namespace
