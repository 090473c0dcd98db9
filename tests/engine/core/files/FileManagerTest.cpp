/*
 * Exercises FileManager with in-memory sources: lookup order, group selection, sharing of open
 * files, enumeration, and the handling of protected and damaged content. The fixture's Add gives a
 * source to the manager and returns a raw pointer, through which a test can still read the counter
 * of reads. That counter tells a fresh read from a file served out of the shared copy. The order
 * of the Add calls is part of a test, because the first source that has a name wins.
 */
#include "engine/core/files/FileManager.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FSLooseFiles.h"
#include "engine/core/files/GameFileSource.h"
#include "engine/core/files/ProtectedFile.h"
#include "engine/core/files/Stream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace TolvEngine;

namespace {

// A source in memory that counts its reads.
class MemorySource : public FileManager::IFSSource {
public:
    // Passing false for opens makes both Open and IsOpen report failure, which stands in for a
    // package that cannot be opened.
    MemorySource(WString group, std::map<WString, std::string> files, bool opens = true)
        : m_group(std::move(group)), m_files(std::move(files)), m_opens(opens) {}
    bool Open() override { return m_opens; }
    bool Close() override { return true; }
    bool IsOpen() override { return m_opens; }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override {
        // Counted before the lookup, so failed reads count too and a total of 0 proves that the
        // source was not asked.
        ++reads;
        const auto it = m_files.find(name);
        if (it == m_files.end()) return false;
        data.assign(it->second.begin(), it->second.end());
        return true;
    }
    bool FileExists(const WString& name) override { return m_files.count(name) != 0; }
    const WString& GetGroupName() const override { return m_group; }
    // Names already in the list are neither added nor counted, so the result is the number of new
    // names. The folder list is ignored.
    uint32_t EnumerateFiles(const WString& pattern, std::vector<WString>* files, std::vector<WString>*) override {
        uint32_t n = 0;
        for (const auto& [name, bytes] : m_files)
            if (files && WildcardMatch(name, pattern, false) &&
                std::find(files->begin(), files->end(), name) == files->end()) {
                files->push_back(name);
                ++n;
            }
        return n;
    }
    int reads = 0;

private:
    WString m_group;
    std::map<WString, std::string> m_files;
    bool m_opens;
};

// A null reference becomes a marker text, so a failed open shows up as a readable mismatch instead
// of a crash. The explicit size keeps zero bytes inside the content.
std::string Content(const StreamRef& source) {
    if (!source) return "<null>";
    return std::string(reinterpret_cast<const char*>(source->GetData()), source->GetSize());
}

class FileManagerTest : public ::testing::Test {
protected:
    MemorySource* Add(WString group, std::map<WString, std::string> files) {
        auto source = std::make_unique<MemorySource>(std::move(group), std::move(files));
        // Taken before the move, which leaves the unique_ptr empty. The pointer is valid as long
        // as files_ keeps the source.
        MemorySource* raw = source.get();
        EXPECT_TRUE(files_.AddSource(std::move(source)));
        return raw;
    }
    FileManager files_;
};

} // namespace

TEST_F(FileManagerTest, SourcesAreAskedInOrderAndGroupsRestrictTheSearch) {
    Add(u"System", {{u"a.xml", "archive"}, {u"only_system.xml", "s"}});
    // Same group and same name as the first source, so the content alone shows which of the two
    // answered.
    Add(u"System", {{u"a.xml", "loose"}});
    Add(u"ui", {{u"ui.xml", "u"}});
    EXPECT_EQ(Content(files_.OpenSource(u"a.xml")), "archive");

    EXPECT_TRUE(files_.SelectGroup(u"ui"));
    EXPECT_FALSE(files_.FileExists(u"only_system.xml"));
    EXPECT_FALSE(files_.OpenSource(u"only_system.xml"));
    EXPECT_TRUE(files_.FileExists(u"ui.xml"));
    files_.ClearGroup();
    EXPECT_TRUE(files_.FileExists(u"only_system.xml"));

    // Selecting an unknown group fails and leaves the search unrestricted, as the next line shows
    // by still finding a System file.
    EXPECT_FALSE(files_.SelectGroup(u"nothing"));
    EXPECT_TRUE(files_.FileExists(u"only_system.xml"));
    EXPECT_FALSE(files_.SelectGroup(u"UI")) << "group names are compared with case";
    EXPECT_TRUE(files_.HasGroup(u"ui"));
}

TEST_F(FileManagerTest, FailingSourceIsDropped) {
    // The false makes Open fail, so AddSource refuses the source and its group never becomes
    // known.
    EXPECT_FALSE(files_.AddSource(std::make_unique<MemorySource>(u"System", std::map<WString, std::string>{}, false)));
    EXPECT_FALSE(files_.HasGroup(u"System"));
}

TEST_F(FileManagerTest, OpenFilesShareOneCopy) {
    MemorySource* source = Add(u"System", {{u"a.xml", "abc"}, {u"A.XML", "ABC"}});
    {
        // Both references stay alive to the end of this block. The second open therefore finds the
        // copy in use, with one read and the same data pointer.
        StreamRef first = files_.OpenSource(u"a.xml");
        StreamRef second = files_.OpenSource(u"a.xml");
        EXPECT_EQ(source->reads, 1);
        EXPECT_EQ(first->GetData(), second->GetData());
        // Names differing in case are separate entries.
        EXPECT_EQ(Content(files_.OpenSource(u"A.XML")), "ABC");
        EXPECT_EQ(source->reads, 2);
        // A file in use is served from the shared copy even outside the selected group.
        EXPECT_FALSE(files_.SelectGroup(u"other"));
        files_.SelectGroup(u"System");
        // The new group has no files, yet selecting it succeeds because a source carries its name.
        // The content read below can then come from nowhere but the copy still held by first and
        // second.
        Add(u"ui", {});
        files_.SelectGroup(u"ui");
        EXPECT_EQ(Content(files_.OpenSource(u"a.xml")), "abc");
        files_.ClearGroup();
    }
    // The block has released its references, so this open reads again: a.xml, A.XML and a.xml once
    // more make 3.
    EXPECT_EQ(Content(files_.OpenSource(u"a.xml")), "abc");
    EXPECT_EQ(source->reads, 3) << "the copy goes with its last user";
}

TEST_F(FileManagerTest, DiskPathsNeverAskTheSources) {
    // The source holds exactly the name that is asked for, so the refusal can come only from its
    // form as a disk path.
    MemorySource* source = Add(u"System", {{u"C:\\x.txt", "no"}});
    EXPECT_FALSE(files_.OpenSource(u"C:\\x.txt"));
    EXPECT_EQ(source->reads, 0);
    EXPECT_FALSE(files_.OpenSource(u""));
}

TEST(FileManagerLifetime, SourcesOutliveTheManagerSafely) {
    StreamRef kept;
    {
        FileManager local;
        auto source = std::make_unique<MemorySource>(u"System", std::map<WString, std::string>{{u"k", "kept"}});
        local.AddSource(std::move(source));
        // The reference outlives the manager and its source, so the bytes must not depend on
        // either of them.
        kept = local.OpenSource(u"k");
    }
    EXPECT_EQ(Content(kept), "kept");
}

TEST_F(FileManagerTest, EnumerationListsEachNameOnce) {
    Add(u"System", {{u"script/a.lua", ""}, {u"script/b.lua", ""}});
    Add(u"System", {{u"script/a.lua", ""}, {u"script/c.txt", ""}});
    std::vector<WString> names;
    // The first source adds a.lua and b.lua. In the second, a.lua is already listed and c.txt does
    // not match, so the total stays 2.
    EXPECT_EQ(files_.EnumerateFiles(u"script/*.lua", names), 2u);
    EXPECT_EQ(names, (std::vector<WString>{u"script/a.lua", u"script/b.lua"}));
}

TEST_F(FileManagerTest, ProtectedFilesAreDecipheredAndDamagedOnesReturnedAsRead) {
    const uint32_t key[4] = {1, 2, 3, 4};
    const std::string plain = "hello";
    const auto protectedBytes = EncodeProtectedFile(reinterpret_cast<const uint8_t*>(plain.data()), 5, key);
    // An ASSERT, because the index 36 - 12 = 24 used below is meaningful only for this exact size.
    ASSERT_EQ(protectedBytes.size(), 36u);
    std::string damaged(protectedBytes.begin(), protectedBytes.end());
    damaged[0] ^= 1; // breaks the checksum
    std::string badLength(protectedBytes.begin(), protectedBytes.end());
    badLength[36 - 12] = 6; // L no longer fits the size
    Add(u"System", {{u"p.bin", std::string(protectedBytes.begin(), protectedBytes.end())},
                    {u"damaged.bin", damaged},
                    {u"length.bin", badLength}});
    EXPECT_EQ(Content(files_.OpenSource(u"p.bin")), "hello");
    // A file that fails its checks is not an error for the caller: the stream holds the stored
    // bytes unchanged, still enciphered.
    EXPECT_EQ(Content(files_.OpenSource(u"damaged.bin")), damaged);
    EXPECT_EQ(Content(files_.OpenSource(u"length.bin")), badLength);
}

TEST(FileManagerPackages, MapPackageName) {
    // A bare name gets the .dat extension, while a name that already has an extension is kept.
    EXPECT_EQ(FileManager::MapPackageName(u"ui"), u"ui.dat");
    EXPECT_EQ(FileManager::MapPackageName(u"pack.zip"), u"pack.zip");
}
