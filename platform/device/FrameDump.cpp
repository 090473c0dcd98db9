/*
 * Counts presented frames and writes the chosen ones to disk as PNG files, with a text list of
 * their hashes. One dump per process is built from two settings on first use. Each presented frame
 * raises the count, the selection is asked about that number, and a chosen frame is saved by the
 * store; a hash line follows only after the picture was written. Numbering starts at 1, and the
 * store must already hold the frame when it is reported.
 */
#include "platform/device/FrameDump.h"

#include "platform/Environment.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace platform {

namespace {

// The digit check comes first because strtoull would also take leading blanks and a sign. Overflow
// is seen through errno, which strtoull does not clear itself. Zero is refused because counting
// starts at 1.
bool ParseFrameNumber(const std::string& text, uint64_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value > 0;
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace

bool FrameSelection::Parse(const std::string& list)
{
    // Ranges gather in a local list, so a bad piece late in the text leaves the selection empty,
    // not half filled.
    m_ranges.clear();
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    size_t start = 0;
    // The test is <= so that the text after the last comma is read too; empty pieces, as in
    // "1,,60", are skipped.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string piece = Trim(list.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty())
            continue;
        const size_t dash = piece.find('-');
        uint64_t first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!ParseFrameNumber(piece, first))
                return false;
            last = first;
        } else if (!ParseFrameNumber(Trim(piece.substr(0, dash)), first) ||
                   !ParseFrameNumber(Trim(piece.substr(dash + 1)), last) || last < first) {
            return false;
        }
        ranges.emplace_back(first, last);
    }
    m_ranges = std::move(ranges);
    return true;
}

bool FrameSelection::Contains(uint64_t frame) const
{
    if (m_ranges.empty())
        return frame > 0 && frame % kDefaultEvery == 0;
    for (const auto& [first, last] : m_ranges)
        if (frame >= first && frame <= last)
            return true;
    return false;
}

FrameDump::FrameDump(std::string dir, FrameSelection selection)
    : m_dir(std::move(dir)), m_selection(std::move(selection))
{
}

FrameDump* FrameDump::FromSettings()
{
    // The static local is initialised once, so later changes to the settings have no effect.
    static const std::unique_ptr<FrameDump> dump = []() -> std::unique_ptr<FrameDump> {
        const std::string dir = GetSetting("TOLV_FRAME_DUMP");
        if (dir.empty())
            return nullptr;
        FrameSelection selection;
        const std::string list = GetSetting("TOLV_FRAME_DUMP_FRAMES");
        if (!selection.Parse(list))
            std::fprintf(stderr, "TOLV_FRAME_DUMP_FRAMES: \"%s\" is not a list of frames; saving every %" PRIu64
                                 "th frame\n", list.c_str(), FrameSelection::kDefaultEvery);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return std::make_unique<FrameDump>(dir, std::move(selection));
    }();
    return dump.get();
}

std::string FrameDump::FileName(uint64_t frame)
{
    // Room for the longest name: 6 letters, 20 digits, 4 for the suffix and the terminator make
    // 31.
    char name[40];
    std::snprintf(name, sizeof name, "frame_%06" PRIu64 ".png", frame);
    return name;
}

void FrameDump::Presented(const FrameStore& store)
{
    ++m_count;
    if (!m_selection.Contains(m_count))
        return;
    const std::string name = FileName(m_count);
    if (!store.SavePng((std::filesystem::path(m_dir) / name).string()))
        return;
    const std::string list = (std::filesystem::path(m_dir) / "frame_hashes.txt").string();
    if (FILE* f = std::fopen(list.c_str(), m_listStarted ? "a" : "w")) {
        m_listStarted = true;
        std::fprintf(f, "%s %016" PRIx64 "\n", name.c_str(), store.Hash());
        std::fclose(f);
    } else {
        std::fprintf(stderr, "%s: cannot be written\n", list.c_str());
    }
}

} // namespace platform
