/*
 * Adapts a platform file, whose size may exceed 32 bits, to the 32-bit source interface by
 * clamping positions and counts. The file is opened in the constructor, and a failure shows only
 * through IsOpen; reads and writes then return false with a count of 0.
 */
#include "engine/core/files/SystemFileSource.h"

#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"

#include <algorithm>
#include <limits>

namespace TolvEngine {

SystemFileSource::SystemFileSource(const WString& path, bool write) : m_path(path) {
    if (path.empty()) return;
    const std::string systemPath = ToSystemPath(path);
    if (!m_file.Open(systemPath, write) && platform::GetFileKind(systemPath) == platform::FileKind::kOther)
        Log(kLogFs, "%s: not a regular file (a pipe or a device); not opened", systemPath.c_str());
}

uint32_t SystemFileSource::GetSize() {
    // Sizes are 32-bit here; larger files report the largest size.
    return uint32_t(std::min<uint64_t>(m_file.GetSize(), std::numeric_limits<uint32_t>::max()));
}

bool SystemFileSource::Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead) {
    if (countRead) *countRead = 0;
    if (!m_file.IsOpen()) return false;
    const uint32_t size = GetSize();
    // Clamping first keeps the subtraction below from wrapping. With size 100, position 90 and
    // count 20 read 10 bytes, and position 150 reads none.
    position = std::min(position, size);
    size_t got = 0;
    const bool ok = m_file.Read(position, buffer, std::min(count, size - position), &got);
    if (countRead) *countRead = uint32_t(got);
    return ok;
}

bool SystemFileSource::Write(uint32_t position, const void* data, uint32_t count, uint32_t* countWritten) {
    if (countWritten) *countWritten = 0;
    if (!m_file.IsOpen()) return false;
    position = std::min(position, GetSize());
    // Summed in 64 bits, since a 32-bit sum could wrap and pass the test.
    if (uint64_t(position) + count > std::numeric_limits<uint32_t>::max()) return false;
    size_t done = 0;
    const bool ok = m_file.Write(position, data, count, &done);
    if (countWritten) *countWritten = uint32_t(done);
    return ok && done == count;
}

} // namespace TolvEngine
