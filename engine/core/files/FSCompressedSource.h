#pragma once
// A ZIP archive ("data.dat", one per package) as a file source: the central
// directory is read once at Open, the archive stays open, and whole files
// are served stored or deflated. No spanning, encryption or ZIP64.
#include "engine/core/files/FileManager.h"

#include <array>
#include <map>

namespace TolvEngine {

class FSCompressedSource : public FileManager::IFSSource {
public:
    static constexpr uint32_t kEndRecordSize = 22;
    static constexpr uint32_t kCentralRecordSize = 46;
    static constexpr uint32_t kLocalHeaderSize = 30;
    static constexpr uint32_t kMaxNameLength = 260; // names must be shorter
    static constexpr uint32_t kMaxEntrySize = FileManager::kMaxGameFileSize;
    // Deflate cannot expand beyond about 1032 to 1; a larger claim is a damaged record.
    static constexpr uint64_t kMaxDeflateRatio = 1032;

    struct Entry {
        std::array<uint8_t, kCentralRecordSize> record{};
        uint16_t method = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint32_t localHeaderOffset = 0;
    };

    // Nothing is opened yet.
    FSCompressedSource(WString archivePath, WString groupName);
    ~FSCompressedSource() override;

    bool Open() override;
    // Reads the directory of an archive given as a source (memory or disk).
    bool OpenFrom(StreamRef archive);
    bool Close() override;
    bool IsOpen() override { return static_cast<bool>(m_archive); }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override;
    // Also true for entries whose method cannot be read.
    bool FileExists(const WString& name) override;
    const WString& GetGroupName() const override { return m_groupName; }
    uint32_t EnumerateFiles(const WString& pattern, std::vector<WString>* files,
                            std::vector<WString>* folders) override;

    // Lower case, '\' to '/', then "//" to "/" in one pass.
    static WString NormaliseName(WStringView name);
    const std::map<WString, Entry>& GetEntries() const { return m_entries; }

private:
    bool ReadAt(uint32_t position, void* buffer, uint32_t count);
    bool Fail(const char* reason);

    WString m_archivePath;
    StreamRef m_archive;
    uint32_t m_archiveSize = 0;
    std::map<WString, Entry> m_entries;
    WString m_groupName;
};

} // namespace TolvEngine
