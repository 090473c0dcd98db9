#pragma once
// Game files in memory for the font tests, with the DejaVu Sans faces that
// fonts-dejavu-core installs; tests that need them skip without them.
#include "engine/core/WString.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "platform/FileSystem.h"
#include "tests/support/NeedsSkip.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace texttest {

using namespace TolvEngine;

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The font file's bytes, or empty when the package is not installed.
inline const std::vector<uint8_t>& DejaVu(const std::string& file = "DejaVuSans.ttf") {
    static std::map<std::string, std::vector<uint8_t>> loaded;
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        std::vector<uint8_t> bytes;
        platform::ReadWholeFile(kDejaVuFolder + file, bytes, 64u << 20);
        found = loaded.emplace(file, std::move(bytes)).first;
    }
    return found->second;
}

#define TEXT_REQUIRE_DEJAVU()                                                                     \
    if (::texttest::DejaVu().empty()) TOLV_SKIP_OR_FAIL_IN_CI("DejaVu Sans (fonts-dejavu-core) is not installed")

// Files by exact name; "fonts/*" lists the names under "fonts\".
class MemorySource : public FileManager::IFSSource {
public:
    explicit MemorySource(std::map<WString, std::vector<uint8_t>>* files) : m_files(files) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override {
        const auto it = m_files->find(name);
        if (it == m_files->end()) return false;
        data = it->second;
        return true;
    }
    bool FileExists(const WString& name) override { return m_files->count(name) != 0; }
    const WString& GetGroupName() const override { return m_group; }
    uint32_t EnumerateFiles(const WString& pattern, std::vector<WString>* files, std::vector<WString>*) override {
        if (pattern != u"fonts/*" || !files) return 0;
        uint32_t added = 0;
        for (const auto& [name, bytes] : *m_files) {
            if (name.rfind(u"fonts\\", 0) != 0) continue;
            files->push_back(name.substr(6));
            ++added;
        }
        return added;
    }

private:
    std::map<WString, std::vector<uint8_t>>* m_files;
    WString m_group = u"System";
};

// A file manager over the files and a document cache over the file manager.
class GameFiles {
public:
    GameFiles() { m_fileManager.AddSource(std::make_unique<MemorySource>(&files)); }
    void SetConfig(const std::string& xml) {
        files[u"fonts\\fonts.xml"] = Bytes(xml);
        m_cache.Remove(u"fonts\\fonts.xml");
    }
    std::map<WString, std::vector<uint8_t>> files;

private:
    FileManager m_fileManager;
    XmlDocumentCache m_cache;
};

} // namespace texttest
