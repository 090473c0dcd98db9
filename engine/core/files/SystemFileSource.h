#pragma once
// A file on disk as a stream source. A missing file opened for reading is
// not open (nothing is created); for writing it is created or truncated.
#include "engine/core/WString.h"
#include "engine/core/files/StreamSource.h"
#include "platform/FileSystem.h"

namespace TolvEngine {

class SystemFileSource : public StreamSourceCounted {
public:
    // The path may use '\' or '/'; folders never open.
    SystemFileSource(const WString& path, bool write);

    bool Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead = nullptr) override;
    // The position is clamped to the size, so a write never leaves a gap.
    bool Write(uint32_t position, const void* data, uint32_t count, uint32_t* countWritten = nullptr) override;
    const uint8_t* GetData() override { return nullptr; }
    uint32_t GetSize() override;
    bool IsOpen() override { return m_file.IsOpen(); }

    bool Sync() { return m_file.Sync(); }
    void Close() { m_file.Close(); }
    const WString& GetPath() const { return m_path; }

private:
    platform::File m_file;
    WString m_path;
};

} // namespace TolvEngine
