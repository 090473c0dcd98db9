#pragma once
// Game files held in memory, as a file source of the file manager: tests
// hand the files over and can see what was asked for.
#include "engine/core/WString.h"
#include "engine/core/files/FileManager.h"

#include <map>
#include <string>
#include <vector>

namespace tolvtest {

template <typename Bytes>
class BasicMemorySource : public TolvEngine::FileManager::IFSSource {
public:
    using Files = std::map<TolvEngine::WString, Bytes>;

    explicit BasicMemorySource(Files& files, TolvEngine::WString group = u"System")
        : m_files(files), m_group(std::move(group)) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const TolvEngine::WString& name, std::vector<uint8_t>& data) override {
        asked.push_back(name);
        const auto it = m_files.find(name);
        if (it == m_files.end()) return false;
        data.assign(it->second.begin(), it->second.end());
        ++reads[name];
        return true;
    }
    bool FileExists(const TolvEngine::WString& name) override { return m_files.count(name) != 0; }
    const TolvEngine::WString& GetGroupName() const override { return m_group; }
    uint32_t EnumerateFiles(const TolvEngine::WString&, std::vector<TolvEngine::WString>*,
                            std::vector<TolvEngine::WString>*) override {
        return 0;
    }

    std::vector<TolvEngine::WString> asked;  // every name read, in order
    std::map<TolvEngine::WString, int> reads; // successful reads per name

protected:
    Files& m_files;

private:
    TolvEngine::WString m_group;
};

using MemorySource = BasicMemorySource<std::string>;

} // namespace tolvtest
