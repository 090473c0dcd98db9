#pragma once
// Saves chosen presented frames as PNG files (TOLV_FRAME_DUMP), so tests and
// the screenshot script can look at what a headless run drew.
#include "platform/device/FrameStore.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Frame numbers and ranges ("1,60,100-110"); empty: every 60th frame.
class FrameSelection {
public:
    static constexpr uint64_t kDefaultEvery = 60;

    // False (and nothing chosen) when a piece is not a number or a range.
    bool Parse(const std::string& list);
    bool Contains(uint64_t frame) const;

private:
    std::vector<std::pair<uint64_t, uint64_t>> m_ranges; // inclusive
};

class FrameDump {
public:
    FrameDump(std::string dir, FrameSelection selection);

    // The process's dump from the settings; null when TOLV_FRAME_DUMP is unset.
    static FrameDump* FromSettings();

    // Counts one presented frame and saves it when chosen: "frame_NNNNNN.png"
    // and a line "frame_NNNNNN.png HASH" (the store's hash, hex) in "frame_hashes.txt".
    void Presented(const FrameStore& store);
    uint64_t Count() const { return m_count; }

    static std::string FileName(uint64_t frame);

private:
    std::string m_dir;
    FrameSelection m_selection;
    uint64_t m_count = 0;
    bool m_listStarted = false; // the first line of a run starts the list afresh
};

} // namespace platform
