/*
 * Checks FSLooseFiles, which serves files from a folder on disk, with a small tree that the
 * fixture writes afresh for each test. Names are looked up without regard to case or separator,
 * through folder listings that are kept after first use, so a test must create its files before
 * the first lookup in their folder. Some tests call the source directly, others go through a
 * FileManager or a Stream, and one walks the folder with the bare enumerator.
 */
#include "engine/core/files/FSLooseFiles.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/CIoPhysicalEnumerator.h"
#include "engine/core/files/Stream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace TolvEngine;

namespace {

class FSLooseFilesTest : public ::testing::Test {
protected:
    // The mixed case on disk lets the tests tell folded names from raw ones.
    void SetUp() override {
        tolvtest::WriteFileBytes(dir_.Path() / "Levels" / "Scene1.xml", "scene");
        tolvtest::WriteFileBytes(dir_.Path() / "levels2" / "a.txt", "a");
        tolvtest::WriteFileBytes(dir_.Path() / "Script" / "UI" / "Main.lua", "main");
        tolvtest::WriteFileBytes(dir_.Path() / "Script" / "UI" / "other.LUA", "other");
        tolvtest::WriteFileBytes(dir_.Path() / "Script" / "UI" / "notes.txt", "n");
        tolvtest::WriteFileBytes(dir_.Path() / "empty.bin", "");
        std::filesystem::create_directories(dir_.Path() / "Script" / "UI" / "Sub");
    }
    // Ends with a separator, so a test can append a folder name directly.
    WString Root() const { return FromSystemPath(dir_.Path().string()) + u"\\"; }

    tolvtest::TempDir dir_;
};

} // namespace

TEST_F(FSLooseFilesTest, NamesAreFoundWithoutRegardToCaseOrSeparator) {
    FSLooseFiles loose(Root(), u"System");
    std::vector<uint8_t> data;
    for (const WString name : {u"Levels\\Scene1.xml", u"levels\\scene1.XML", u"LEVELS/SCENE1.xml",
                               u"Script\\..\\Levels\\scene1.xml"}) {
        SCOPED_TRACE(WideToUtf8(name));
        // The same vector serves all the names, so each read must replace its contents and not
        // append to them.
        ASSERT_TRUE(loose.ReadFile(name, data));
        EXPECT_EQ(std::string(data.begin(), data.end()), "scene");
        EXPECT_TRUE(loose.FileExists(name));
    }
    EXPECT_FALSE(loose.ReadFile(u"Levels\\missing.xml", data));
    EXPECT_FALSE(loose.FileExists(u"Levels"));
    EXPECT_FALSE(loose.ReadFile(u"Levels", data)) << "a folder is not a file";
    // Here a file is used as if it were a folder, which must simply find nothing.
    EXPECT_FALSE(loose.FileExists(u"Levels\\Scene1.xml\\x"));
    ASSERT_TRUE(loose.ReadFile(u"EMPTY.bin", data));
    EXPECT_TRUE(data.empty());
}

TEST_F(FSLooseFilesTest, ListingsAreCachedSoLaterFilesAreNotSeen) {
    FSLooseFiles loose(Root(), u"System");
    // This miss is what lists the folder and caches the result; without it the file written next
    // could be found.
    EXPECT_FALSE(loose.FileExists(u"Levels\\late.xml"));
    tolvtest::WriteFileBytes(dir_.Path() / "Levels" / "late.xml", "late");
    EXPECT_FALSE(loose.FileExists(u"Levels\\late.xml")) << "the folder was listed once";
}

TEST_F(FSLooseFilesTest, MissingFolderFindsNothing) {
    FileManager files;
    // A missing folder still makes an acceptable source, while AddSource refuses an archive that
    // is missing.
    EXPECT_TRUE(files.AddSource(std::make_unique<FSLooseFiles>(Root() + u"nothere\\", u"System")));
    EXPECT_FALSE(files.FileExists(u"a.txt"));
    std::vector<WString> names;
    EXPECT_EQ(files.EnumerateFiles(u"*", names), 0u);
}

TEST_F(FSLooseFilesTest, EnumerationMatchesWithoutCaseAndSplitsFilesFromFolders) {
    FSLooseFiles loose(Root(), u"System");
    std::vector<WString> files, folders;
    EXPECT_EQ(loose.EnumerateFiles(u"script\\ui\\*.lua", &files, &folders), 2u);
    // Names come back in lower case although the disk has Main.lua and other.LUA.
    EXPECT_EQ(files, (std::vector<WString>{u"main.lua", u"other.lua"}));
    EXPECT_TRUE(folders.empty());
    files.clear();
    // Three files plus the folder Sub; the two lists share one count.
    EXPECT_EQ(loose.EnumerateFiles(u"Script\\UI\\*", &files, &folders), 4u);
    EXPECT_EQ(folders, (std::vector<WString>{u"sub"}));
    EXPECT_EQ(files.size(), 3u);
    // Already listed names are not added again.
    EXPECT_EQ(loose.EnumerateFiles(u"Script\\UI\\*", &files, &folders), 0u);
}

TEST_F(FSLooseFilesTest, EnumeratorSkipsDotEntries) {
    CIoPhysicalEnumerator walk(Root());
    std::vector<WString> names;
    while (walk.Next()) names.push_back(walk.GetName());
    // The enumerator keeps the case found on disk, and capitals come before small letters in this
    // order.
    EXPECT_EQ(names, (std::vector<WString>{u"Levels", u"Script", u"empty.bin", u"levels2"}));
}

TEST_F(FSLooseFilesTest, StreamOpensLooseFileThroughTheManager) {
    FileManager files;
    files.AddSource(std::make_unique<FSLooseFiles>(Root(), u"System"));
    Stream stream;
    ASSERT_TRUE(stream.Open(u"script\\ui\\main.lua"));
    EXPECT_EQ(stream.GetSize(), 4u);
    const auto bytes = stream.CopyRemaining();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "main");
}

TEST_F(FSLooseFilesTest, APipeInTheFolderIsRefusedWithALine) {
    // Opening a pipe for reading normally blocks until a writer comes, so the source has to refuse
    // it without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo((dir_.Path() / "Levels" / "pipe.xml").c_str(), 0644), 0);
    FSLooseFiles source(Root(), u"test");
    std::vector<uint8_t> data;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(source.ReadFile(u"levels\\pipe.xml", data));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("pipe.xml"), std::string::npos) << err;
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
    EXPECT_TRUE(source.ReadFile(u"levels\\scene1.xml", data)) << "the other files still read";
}
