/*
 * Exercises file access, folder operations, case-insensitive path lookup and the choice of home
 * folders, mostly against real entries in a temporary folder. Each test sets up its own files or
 * environment, calls the platform functions and compares their results with that setup.
 */
#include "platform/FileSystem.h"

#include "platform/NoCaseLookup.h"
#include "platform/UserFolders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

TEST(File, ReadingAMissingFileCreatesNothing) {
    tolvtest::TempDir dir;
    platform::File file;
    // The second argument decides whether a missing file may be created: false fails and leaves
    // nothing on disk, true creates it below.
    EXPECT_FALSE(file.Open(dir / "missing", false));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_FALSE(file.Open(dir.Path().string(), false)) << "folders never open";

    ASSERT_TRUE(file.Open(dir / "new", true));
    size_t n = 0;
    EXPECT_TRUE(file.Write(0, "abcdef", 6, &n));
    EXPECT_EQ(file.GetSize(), 6u);
    char out[8];
    // The file holds six bytes, so eight requested at offset 4 yield two. A short read counts as
    // success, and the caller must look at n.
    EXPECT_TRUE(file.Read(4, out, 8, &n));
    EXPECT_EQ(std::string(out, n), "ef");
    // Starting past the end is not an error either; only the zero count shows it.
    EXPECT_TRUE(file.Read(100, out, 8, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(file.Sync());
    file.Close();
    EXPECT_FALSE(file.Read(0, out, 1, &n));

    std::vector<uint8_t> all;
    EXPECT_TRUE(platform::ReadWholeFile(dir / "new", all, 100));
    EXPECT_EQ(all.size(), 6u);
    // The file has six bytes and the cap is five. The failure also empties the vector, so the
    // bytes of the previous call do not linger.
    EXPECT_FALSE(platform::ReadWholeFile(dir / "new", all, 5)) << "over the cap";
    EXPECT_TRUE(all.empty());
}

TEST(FileSystem, FoldersRenameDeleteAndList) {
    tolvtest::TempDir dir;
    EXPECT_TRUE(platform::CreateFolder(dir / "sub"));
    EXPECT_TRUE(platform::CreateFolder(dir / "sub")) << "an existing folder is fine";
    tolvtest::WriteFileBytes(dir.Path() / "b.txt", "b");
    // An existing name is accepted only when it is a folder; here it is a file.
    EXPECT_FALSE(platform::CreateFolder(dir / "b.txt"));
    EXPECT_TRUE(platform::RenameFile(dir / "b.txt", dir / "a.txt"));
    EXPECT_EQ(platform::GetFileKind(dir / "a.txt"), platform::FileKind::kFile);
    EXPECT_EQ(platform::GetFileKind(dir / "b.txt"), platform::FileKind::kNone);
    EXPECT_FALSE(platform::RenameFile(dir / "b.txt", dir / "c.txt"));

    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(dir.Path().string(), entries));
    ASSERT_EQ(entries.size(), 2u);
    // The indexed checks need a.txt listed before sub, whatever order the file system stores them
    // in.
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_FALSE(platform::ListFolder(dir / "none", entries));

    EXPECT_TRUE(platform::DeleteFile(dir / "a.txt"));
    EXPECT_FALSE(platform::DeleteFile(dir / "a.txt"));
}

TEST(NoCaseFolderCache, ExactSpellingWinsThenTheFirstFolded) {
    tolvtest::TempDir dir;
    tolvtest::WriteFileBytes(dir.Path() / "Data" / "File.TXT", "1");
    tolvtest::WriteFileBytes(dir.Path() / "Data" / "file.txt", "2");
    tolvtest::WriteFileBytes(dir.Path() / "Data" / "Other.txt", "3");
    platform::NoCaseFolderCache cache;
    const std::string root = dir.Path().string();
    bool isFolder = true;
    // Both files fold to the same name, so the exact spelling decides. The folder part is
    // corrected separately, from data to Data.
    EXPECT_EQ(cache.Resolve(root + "/data/file.txt", &isFolder), root + "/Data/file.txt");
    EXPECT_FALSE(isFolder);
    // Neither file matches exactly, so the first folded match is taken; in byte order F comes
    // before f.
    EXPECT_EQ(cache.Resolve(root + "/DATA/FILE.txt"), root + "/Data/File.TXT");
    EXPECT_EQ(cache.Resolve(root + "/data/other.TXT"), root + "/Data/Other.txt");
    // A trailing slash is accepted and dropped from the result.
    EXPECT_EQ(cache.Resolve(root + "/data/"), root + "/Data");
    EXPECT_EQ(cache.Resolve(root + "/data/none"), "");
    EXPECT_EQ(cache.Resolve(root + "/data/other.txt/x"), "") << "a file is no folder";
    ASSERT_NE(cache.List(root + "/Data"), nullptr);
    EXPECT_EQ(cache.List(root + "/Data")->size(), 3u);
    EXPECT_EQ(cache.List(root + "/none"), nullptr);
}

TEST(UserFolders, DataHomeFollowsXdgAndHome) {
    // The destructor puts the variables back even when the test leaves early. A variable that was
    // unset is stored as nullopt and unset again, which differs from setting it to an empty value.
    struct Restore {
        ~Restore() {
            for (auto& [name, value] : saved)
                value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
        std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    } restore;
    for (const char* name : {"HOME", "TOLV_HOME", "XDG_DATA_HOME"}) {
        const char* v = std::getenv(name);
        restore.saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    unsetenv("TOLV_HOME");
    // The trailing slash must be gone from the result, or joined paths would hold a double one.
    setenv("HOME", "/home/tester/", 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::GetHomeFolder(), "/home/tester");
    EXPECT_EQ(platform::GetDataHomeFolder(), "/home/tester/.local/share");
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(platform::GetDataHomeFolder(), "/xdg/data");
    // A relative value is ignored, and the folder falls back to the one derived from HOME.
    setenv("XDG_DATA_HOME", "not/absolute", 1);
    EXPECT_EQ(platform::GetDataHomeFolder(), "/home/tester/.local/share");
    // HOME is still set here, so this shows that TOLV_HOME takes precedence.
    setenv("TOLV_HOME", "/tolv/home", 1);
    EXPECT_EQ(platform::GetHomeFolder(), "/tolv/home");
}

TEST(File, OnlyRegularFilesOpenAndAPipeNeverBlocks) {
    tolvtest::TempDir dir;
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    platform::File file;
    // Without a writer, a blocking open would wait here for ever.
    EXPECT_FALSE(file.Open(pipe.string(), false));
    // Permission to create does not widen what may be opened: the existing pipe is still refused.
    EXPECT_FALSE(file.Open(pipe.string(), true));
    EXPECT_FALSE(file.Open("/dev/null", false));
    std::vector<uint8_t> all;
    EXPECT_FALSE(platform::ReadWholeFile(pipe.string(), all, 100));
    EXPECT_EQ(platform::GetFileKind(pipe.string()), platform::FileKind::kOther);
}
