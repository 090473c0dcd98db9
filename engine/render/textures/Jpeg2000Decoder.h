#pragma once
// The JPEG 2000 decoder (OpenJPEG): its start-up once per run, its shut-down
// at exit, and the input stream that serves a file from memory.
#include "engine/core/WString.h"
#include "engine/core/files/StreamSource.h"

#include <cstdint>
#include <span>

namespace TolvEngine {

// Picks the decoder's worker threads (0: up to four, one per processor).
// Later calls change nothing until Jpeg2000Shutdown. Decoding starts it on
// first use when nobody did.
void Jpeg2000Startup(uint32_t threads = 0);
void Jpeg2000Shutdown();
bool Jpeg2000IsStarted();
uint32_t Jpeg2000Threads();

// A read-only input stream over a whole file in memory.
class Jp2MemoryReader {
public:
    enum Origin { kFromStart, kFromCurrent, kFromEnd };
    // Returned by Open when the file cannot be had.
    static constexpr int kErrorFileNotFound = 89;

    // Fetches the file through the file manager; 0 or kErrorFileNotFound.
    int Open(const WString& fileName);
    // Serves bytes the caller keeps alive.
    void Open(std::span<const uint8_t> bytes);
    void Close() { m_position = 0; }
    bool Seek(int64_t offset, int origin);
    uint64_t Tell() const { return m_position; }
    uint64_t Size() const { return m_bytes.size(); }
    std::span<const uint8_t> Bytes() const { return m_bytes; }
    // All of count or nothing.
    bool Read(void* buffer, size_t count);
    bool Write(const void*, size_t) { return false; }

private:
    StreamRef m_source;
    std::span<const uint8_t> m_bytes;
    uint64_t m_position = 0;
};

} // namespace TolvEngine
