#pragma once
// A read-only view of a game file's bytes, which belong to the file
// manager's shared-content table while any view of that name exists.
#include "engine/core/WString.h"
#include "engine/core/files/StreamSource.h"

#include <memory>
#include <vector>

namespace TolvEngine {

class FileManager;

// One shared copy of a game file. The owner is cleared when the file
// manager goes, so late views only free the bytes.
struct SharedContent {
    std::vector<uint8_t> bytes; // may be longer than size (padding, trailer)
    uint32_t size = 0;
    uint32_t users = 0;
    FileManager* owner = nullptr;
};

class GameFileSource : public StreamSourceCounted {
public:
    // Adds one user to the content; the last view to go removes it from its owner.
    GameFileSource(std::shared_ptr<SharedContent> content, WString name);
    ~GameFileSource() override;

    bool Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead = nullptr) override;
    bool Write(uint32_t position, const void* data, uint32_t count, uint32_t* countWritten = nullptr) override;
    const uint8_t* GetData() override;
    uint32_t GetSize() override;
    bool IsOpen() override;
    const WString& GetName() const { return m_name; }

private:
    std::shared_ptr<SharedContent> m_content;
    WString m_name;
};

} // namespace TolvEngine
