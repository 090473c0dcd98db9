// Saving chosen presented frames: the frame list and what lands on disk.
#include "platform/device/FrameDump.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using platform::FrameDump;
using platform::FrameSelection;

TEST(FrameSelection, ChoosesTheListedFramesAndRanges)
{
    // Frames in `in` must be chosen and frames in `out` must not, even after a failed parse, when
    // the selection still has to answer.
    struct Case {
        const char* list;
        bool parses;
        std::vector<uint64_t> in, out;
    };
    // Frame numbers start at 1, so "0" is rejected, as are a reversed range and a range without an
    // end. An empty list parses and chooses the same frames that a bad list falls back to.
    const Case cases[] = {
        {"1,60,100-110", true, {1, 60, 100, 105, 110}, {2, 59, 61, 99, 111}},
        {" 3 , 7 - 9 ", true, {3, 7, 8, 9}, {4, 6, 10}},
        {"5,", true, {5}, {4, 6}},
        {"", true, {60, 120, 600}, {1, 59, 61}},        // every 60th
        {"x", false, {60, 120}, {1, 2}},                 // a bad list falls back to every 60th
        {"9-3", false, {60}, {3, 9}},
        {"0", false, {60}, {0, 1}},
        {"1-", false, {60}, {1}},
        {"-4", false, {60}, {4}},
    };
    for (const Case& c : cases) {
        FrameSelection s;
        EXPECT_EQ(s.Parse(c.list), c.parses) << c.list;
        for (uint64_t f : c.in) EXPECT_TRUE(s.Contains(f)) << c.list << " frame " << f;
        for (uint64_t f : c.out) EXPECT_FALSE(s.Contains(f)) << c.list << " frame " << f;
    }
}

TEST(FrameDump, SavesTheChosenFramesWithTheStoresHashes)
{
    tolvtest::TempDir dir;
    FrameSelection selection;
    ASSERT_TRUE(selection.Parse("2,4-5"));
    FrameDump dump(dir.Path().string(), selection);
    platform::FrameStore store;
    std::ostringstream expected;
    for (uint32_t i = 1; i <= 6; ++i) {
        // Each frame gets its own flat colour, such as 0xFF020406 for frame 2, so a hash taken
        // from the wrong frame shows up.
        std::vector<uint32_t> pixels(4 * 3, 0xFF000000u | (i * 0x010203u));
        store.Store({4, 3, 16, pixels.data()});
        dump.Presented(store);
        if (i == 2 || i == 4 || i == 5) {
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(store.Hash()));
            expected << FrameDump::FileName(i) << ' ' << hash << '\n';
        }
    }
    // The count covers every presented frame, not just the three that were saved.
    EXPECT_EQ(dump.Count(), 6u);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files.push_back(e.path().filename().string());
    // A directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"frame_000002.png", "frame_000004.png", "frame_000005.png",
                                                "frame_hashes.txt"}));
    EXPECT_EQ(tolvtest::ReadFileBytes(dir.Path() / "frame_hashes.txt"), expected.str());

    // A second run into the same folder starts the list afresh.
    FrameDump again(dir.Path().string(), selection);
    store.Store({1, 1, 4, std::vector<uint32_t>{0xFF123456u}.data()});
    // The new dump numbers its frames from 1 again: this call passes over frame 1 and the next one
    // saves frame 2.
    again.Presented(store);
    again.Presented(store);
    const std::string list = tolvtest::ReadFileBytes(dir.Path() / "frame_hashes.txt");
    // The 17 characters are the 16 of the file name and the space before the hash.
    EXPECT_EQ(list.substr(0, 17), "frame_000002.png ");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1);
}
