#pragma once
// Every read of game data: an ordered list of file sources (packed archives
// and loose folders) asked by name, one shared in-memory copy per file name
// while it is in use, protected files deciphered. Disk paths (a ':' or a
// leading '/', as the per-user folders have) never reach the sources.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/files/StreamSource.h"

#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

class GameFileSource;
class SystemFileSource;
struct SharedContent;

class FileManager : public Singleton<FileManager> {
public:
    // One place game files come from.
    class IFSSource {
    public:
        virtual ~IFSSource() = default;
        // A source that cannot be opened is not used.
        virtual bool Open() = 0;
        virtual bool Close() = 0;
        virtual bool IsOpen() = 0;
        // The whole file; true only on full success.
        virtual bool ReadFile(const WString& name, std::vector<uint8_t>& data) = 0;
        virtual bool FileExists(const WString& name) = 0;
        virtual const WString& GetGroupName() const = 0;
        // Adds names not yet in the lists; returns the number added.
        virtual uint32_t EnumerateFiles(const WString& pattern, std::vector<WString>* files,
                                        std::vector<WString>* folders) = 0;
    };

    // Largest game file taken into memory.
    static constexpr uint32_t kMaxGameFileSize = 512u * 1024 * 1024;

    FileManager();
    ~FileManager();

    // Opens the source and appends it; a source that fails to open is deleted.
    bool AddSource(std::unique_ptr<IFSSource> source);
    // True when some source belongs to the group.
    bool HasGroup(const WString& group) const;
    size_t GetSourceCount() const { return m_sources.size(); }

    // Empty name: null. Disk paths: a disk file for reading (mode 0) or
    // writing (mode 1). Other names: the game file, read-only whatever the mode.
    StreamRef OpenSource(const WString& name, int mode = 0);
    CountedRef<GameFileSource> OpenGameFile(const WString& name);
    CountedRef<SystemFileSource> OpenSystemFile(const WString& path, bool write);

    // Searched sources only (the selected group, else all); the shared copies are not asked.
    bool FileExists(const WString& name);
    // Restricts lookups to the sources of the group; false (and all sources) when it has none.
    bool SelectGroup(const WString& group);
    void ClearGroup() { m_groupSources.clear(); }
    // Each name once, in source order.
    uint32_t EnumerateFiles(const WString& pattern, std::vector<WString>& files);

    // The archive of a package: group + ".dat" unless the name holds a '.'.
    static WString MapPackageName(const WString& group);
    // A name the sources never see.
    static bool IsDiskPath(WStringView name);

    // Called by the last view of a shared copy.
    void ReleaseSharedContent(const WString& name, const SharedContent* content);

private:
    const std::vector<IFSSource*>& SearchedSources();

    std::vector<std::unique_ptr<IFSSource>> m_sources;
    std::vector<IFSSource*> m_groupSources;
    std::vector<IFSSource*> m_allSources;
    std::map<WString, std::shared_ptr<SharedContent>> m_sharedContents;
};

} // namespace TolvEngine
