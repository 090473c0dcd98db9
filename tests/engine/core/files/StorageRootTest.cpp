/*
 * Checks where user data folders are placed and how files in them are created, replaced and
 * deleted. The fixture points the environment at a temporary home, so the tests do not touch the
 * real one. Most tests build a small tree there, call one helper, then look at the disk to see
 * both the intended effect and what was left alone.
 */
#include "engine/core/files/StorageRoot.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/UserFolders.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

using tolvtest::ScopedEnv;

class UserFolderTest : public ::testing::Test {
protected:
    // Declared first because homeVar_ takes its path from it. Members are destroyed in reverse
    // order, so the variables are restored before the directory goes.
    tolvtest::TempDir home_;
    ScopedEnv tolvHome_{"TOLV_HOME", nullptr};
    ScopedEnv homeVar_{"HOME", home_.Path().c_str()};
    ScopedEnv xdg_{"XDG_DATA_HOME", nullptr};
};

WString W(const fs::path& p) { return Utf8ToWide(p.string()); }

} // namespace

TEST_F(UserFolderTest, FoldersLiveUnderTheDataHome) {
    const fs::path share = home_.Path() / ".local" / "share";
    // Without permission to create, a missing folder gives an empty string rather than the path it
    // would have had.
    EXPECT_EQ(GetSaveFolder(false, u"Game"), u"") << "not there and not created";
    EXPECT_EQ(GetSaveFolder(true, u"Game"), W(share / "Saved Games" / "Tolvar Games" / "Game") + u"/");
    EXPECT_TRUE(fs::is_directory(share / "Saved Games" / "Tolvar Games" / "Game"));
    EXPECT_EQ(GetLocalDataFolder(true, u"Game"), W(share / "Tolvar Games" / "Game") + u"/");

    tolvtest::TempDir xdg;
    // An absolute XDG_DATA_HOME takes the place of .local/share under the home folder.
    ScopedEnv xdgSet("XDG_DATA_HOME", xdg.Path().c_str());
    EXPECT_EQ(GetLocalDataFolder(true, u"Game"), W(xdg.Path() / "Tolvar Games" / "Game") + u"/");
    // A relative value is ignored and the home folder is used again. Passing false works here
    // because that folder was created earlier in this test.
    ScopedEnv xdgRelative("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(GetLocalDataFolder(false, u"Game"), W(share / "Tolvar Games" / "Game") + u"/");
}

TEST_F(UserFolderTest, CreateDirectoryRecursiveStopsAtAFile) {
    tolvtest::WriteFileBytes(home_.Path() / "file", "x");
    // The component "file" is a regular file, so no folder can be made beneath it.
    EXPECT_FALSE(CreateDirectoryRecursive(W(home_.Path() / "file" / "sub") + u"/"));
    EXPECT_TRUE(CreateDirectoryRecursive(W(home_.Path() / "a" / "b") + u"/"));
    EXPECT_TRUE(fs::is_directory(home_.Path() / "a" / "b"));
    // Without a trailing separator the last component counts as a file name: a is accepted, c is
    // not created, and the call still succeeds.
    EXPECT_TRUE(CreateDirectoryRecursive(W(home_.Path() / "a" / "c")));
    EXPECT_FALSE(fs::exists(home_.Path() / "a" / "c")) << "only components followed by a separator";
    EXPECT_TRUE(EnsureDirectory(W(home_.Path() / "a") + u"/", false));
    EXPECT_FALSE(EnsureDirectory(W(home_.Path() / "file"), false));
    EXPECT_TRUE(IsExistingFile(W(home_.Path() / "file")));
    EXPECT_FALSE(IsExistingFile(W(home_.Path() / "a")));
}

TEST_F(UserFolderTest, StorageRootFindsFoldersOnceAndDeletesOnlyWhenBothExist) {
    StorageRoot root(u"Game");
    EXPECT_FALSE(root.EnsureFolder(false));
    ASSERT_TRUE(root.EnsureLocalDataFolder(true));
    tolvtest::WriteFileBytes(ToSystemPath(root.GetLocalDataFolder() + u"System.prefs"), "x");
    // Deleting needs both folders. Only the local data folder exists so far, so the call does
    // nothing.
    root.DeleteLocalDataFile(u"System.prefs");
    EXPECT_TRUE(IsExistingFile(root.GetLocalDataFolder() + u"System.prefs")) << "the save folder is not there";
    ASSERT_TRUE(root.EnsureFolder(true));
    // Both folders exist now, so the name itself is being tested: one that climbs out of the
    // folder must not remove the file of the same name inside it.
    root.DeleteLocalDataFile(u"..\\System.prefs");
    EXPECT_TRUE(IsExistingFile(root.GetLocalDataFolder() + u"System.prefs"));
    root.DeleteLocalDataFile(u"System.prefs");
    EXPECT_FALSE(IsExistingFile(root.GetLocalDataFolder() + u"System.prefs"));
}

TEST_F(UserFolderTest, WriteReplacesThroughATemporaryFile) {
    const WString target = W(home_.Path() / "zpk6.save");
    tolvtest::WriteFileBytes(home_.Path() / "zpk6.save", "old");
    // The temporary file is named after the target with .tmp added, which is why that name is
    // checked for leftovers.
    ASSERT_TRUE(WriteFileReplacing(target, reinterpret_cast<const uint8_t*>("new data"), 8));
    EXPECT_EQ(tolvtest::ReadFileBytes(home_.Path() / "zpk6.save"), "new data");
    EXPECT_FALSE(fs::exists(home_.Path() / "zpk6.save.tmp"));
    // Null data is valid with a length of 0 and leaves an empty file, not a missing one.
    ASSERT_TRUE(WriteFileReplacing(target, nullptr, 0));
    EXPECT_EQ(tolvtest::ReadFileBytes(home_.Path() / "zpk6.save"), "");

    // A target that is a folder cannot be replaced: the temporary file goes.
    fs::create_directories(home_.Path() / "folder.xml");
    // Keeps the folder from being empty, so it cannot simply be removed to make room for the file.
    tolvtest::WriteFileBytes(home_.Path() / "folder.xml" / "inside", "x");
    EXPECT_FALSE(WriteFileReplacing(W(home_.Path() / "folder.xml"), reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_FALSE(fs::exists(home_.Path() / "folder.xml.tmp"));
    // No folder to write in.
    EXPECT_FALSE(WriteFileReplacing(W(home_.Path() / "none" / "x.xml"), reinterpret_cast<const uint8_t*>("x"), 1));
}

TEST_F(UserFolderTest, ReplaceFileInFolderNeedsOneFolderAndAnExistingSource) {
    tolvtest::WriteFileBytes(home_.Path() / "a.tmp", "a");
    tolvtest::WriteFileBytes(home_.Path() / "sub" / "b.tmp", "b");
    // The source exists but lies in another folder, and that alone makes the call fail.
    EXPECT_FALSE(ReplaceFileInFolder(W(home_.Path() / "a"), W(home_.Path() / "sub" / "b.tmp")));
    EXPECT_FALSE(ReplaceFileInFolder(W(home_.Path() / "a"), W(home_.Path() / "missing.tmp")));
    // The target does not exist yet, so replacing also serves as a plain rename.
    EXPECT_TRUE(ReplaceFileInFolder(W(home_.Path() / "a"), W(home_.Path() / "a.tmp")));
    EXPECT_EQ(tolvtest::ReadFileBytes(home_.Path() / "a"), "a");
    EXPECT_TRUE(DeleteFileIfExists(W(home_.Path() / "a")));
    // The file is already gone, which counts as success. A folder is refused and stays in place.
    EXPECT_TRUE(DeleteFileIfExists(W(home_.Path() / "a")));
    EXPECT_FALSE(DeleteFileIfExists(W(home_.Path() / "sub")));
    EXPECT_TRUE(fs::exists(home_.Path() / "sub"));
}

TEST(FontsFolder, IsAnExistingFolderOrEmpty) {
    const WString fonts = GetFontsFolder();
    // A machine may have no fonts folder, so an empty result passes. Any other result must end in
    // a slash and exist.
    if (!fonts.empty()) {
        EXPECT_EQ(fonts.back(), u'/');
        EXPECT_TRUE(IsExistingFolder(fonts));
    }
}
