#pragma once
// A read position and a write position over one shared byte source.
#include "engine/core/WString.h"
#include "engine/core/files/StreamSource.h"

#include <vector>

namespace TolvEngine {

class Stream {
public:
    enum Mode { kRead = 0, kWrite = 1 };

    Stream() = default;
    explicit Stream(StreamRef source) : m_source(std::move(source)) {}

    // Asks the file manager for the source of the name; positions go to 0.
    bool Open(const WString& fileName, int mode = kRead);
    void Open(StreamRef source);
    void Close() { m_source.Reset(); }
    bool IsOpen() const;

    // At the read position, which advances by the count read.
    bool Read(void* buffer, uint32_t count, uint32_t* countRead = nullptr);
    // At the write position, which advances by the count written.
    bool Write(const void* data, uint32_t count, uint32_t* countWritten = nullptr);
    // Everything from the other stream's read position to its end, written here.
    bool CopyFrom(Stream& other);

    uint32_t GetSize() const;
    uint32_t GetRemaining() const;
    // The data at the read position (memory sources only), else null.
    const uint8_t* GetDataAtReadPosition() const;
    std::vector<uint8_t> CopyRemaining() const;

    uint32_t GetReadPosition() const { return m_readPosition; }
    uint32_t GetWritePosition() const { return m_writePosition; }
    void SetReadPosition(uint32_t position) { m_readPosition = position; }
    void SetWritePosition(uint32_t position) { m_writePosition = position; }
    const StreamRef& GetSource() const { return m_source; }

protected:
    uint32_t m_writePosition = 0;
    uint32_t m_readPosition = 0;
    StreamRef m_source;
};

} // namespace TolvEngine
