#pragma once
// A folder of ordinary files beside the program ("input\", one per package).
// Names are found without regard to case; each folder is listed once.
#include "engine/core/files/FileManager.h"
#include "platform/NoCaseLookup.h"

namespace TolvEngine {

class FSLooseFiles : public FileManager::IFSSource {
public:
    // The root ends with a separator and is relative to the working folder.
    FSLooseFiles(WString root, WString groupName);

    // A missing folder is accepted and finds nothing.
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override;
    bool FileExists(const WString& name) override;
    const WString& GetGroupName() const override { return m_groupName; }
    // Names are reported in lower case.
    uint32_t EnumerateFiles(const WString& pattern, std::vector<WString>* files,
                            std::vector<WString>* folders) override;

    // The disk path of a name, or empty when no such entry exists.
    std::string Resolve(const WString& name, bool* isFolder = nullptr);

private:
    WString m_root;
    WString m_groupName;
    platform::NoCaseFolderCache m_cache;
};

} // namespace TolvEngine
