/*
 * Tests EngineManager::LoadPackage, which adds a folder's file sources under a group name and then
 * reads the libraries listed in its libraries.xml. The calls pass the group name first and the
 * folder second; a true last argument stops after the sources. Packages are written to the
 * temporary program folder, usually before Start, and the results are read from the file manager,
 * the definition library and the audio. While a package loads, lookups are restricted to its own
 * files, and several tests check that this ends on success and failure alike.
 */
#include "engine/core/files/FileManager.h"
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "tests/engine/core/packages/EngineRun.h"

using namespace TolvEngine;

namespace {

class LoadPackageTest : public enginerun::EngineRun {
protected:
    void SetUp() override {
        EngineRun::SetUp();
        // The engine's own folder has a library file of the same name: the
        // package must read its own.
        Write("input/lib.xml", R"(<l><Definition type="image" name="pic" src="system.png"/></l>)");
        // Exists only in the engine's folder, so finding it after a load proves that the
        // restriction to the package is lifted.
        Write("input/only_system.xml", "<x/>");
        WritePackage("pkg", R"(<l><Definition type="image" name="pic" src="pkg.png"/></l>)");
    }
    // Writes the two files a package needs: the list, which names lib.xml, and lib.xml itself. A
    // second call replaces both.
    void WritePackage(const std::string& folderName, const std::string& library) {
        Write(folderName + "/libraries.xml", R"(<libraries><library file="lib.xml"/></libraries>)");
        Write(folderName + "/lib.xml", library);
    }
    // Needs a started engine; before Start the pointer is null.
    DefinitionLibrary& Library() { return *engine->GetUserInterfaceLink()->GetDefinitionLibrary(); }
    WString PictureFile() {
        // The cast gives null both for a missing definition and for one of another kind, and both
        // read as "(none)".
        auto* image = dynamic_cast<Definition_Image*>(Library().Find(u"pic", -1));
        return image ? image->GetImageFile() : u"(none)";
    }
    FileManager& Files() { return *FileManager::GetInstance(); }
};

TEST_F(LoadPackageTest, ReadsThePackagesOwnLibrariesAndLiftsTheRestrictionAfterwards) {
    ASSERT_TRUE(Start());
    // Counted after Start, so the engine's own sources are in the base figure and only the
    // package's are measured.
    const size_t sources = Files().GetSourceCount();
    EXPECT_TRUE(engine->LoadPackage(u"pkg", u"pkg", true, false));
    EXPECT_EQ(PictureFile(), u"pkg.png");
    // The archive "pkg.dat" does not exist and is dropped; the loose folder stays.
    EXPECT_EQ(Files().GetSourceCount(), sources + 1);
    EXPECT_TRUE(Files().HasGroup(u"pkg"));
    EXPECT_TRUE(Files().FileExists(u"only_system.xml"));
}

TEST_F(LoadPackageTest, LoadingTwiceAddsTheSourcesOnceAndTheLibrariesTwice) {
    ASSERT_TRUE(Start());
    const size_t sources = Files().GetSourceCount();
    ASSERT_TRUE(engine->LoadPackage(u"pkg", u"pkg", true, false));
    // Changed on disk: the second load reads the files again.
    WritePackage("pkg", R"(<l><Definition type="image" name="pic" src="changed.png"/></l>)");
    ASSERT_TRUE(engine->LoadPackage(u"pkg", u"pkg", true, false));
    EXPECT_EQ(Files().GetSourceCount(), sources + 1);
    // Both loads leave their definition, and the lookup by name gives the later one: changed.png,
    // not pkg.png.
    EXPECT_EQ(Library().GetDefinitionCount(u"pic"), 2u);
    EXPECT_EQ(PictureFile(), u"changed.png");
}

TEST_F(LoadPackageTest, GroupNamesAreComparedExactly) {
    WritePackage("Book", R"(<l/>)");
    ASSERT_TRUE(Start());
    // The group "book" is filled from the folder "pkg". If case were ignored, "Book" would count
    // as already loaded and the source count below would not rise.
    ASSERT_TRUE(engine->LoadPackage(u"book", u"pkg", true, false));
    const size_t sources = Files().GetSourceCount();
    EXPECT_TRUE(engine->LoadPackage(u"Book", u"Book", true, false));
    EXPECT_EQ(Files().GetSourceCount(), sources + 1);
}

TEST_F(LoadPackageTest, FailuresReportFalseAndLiftTheRestriction) {
    Write("nolibs/readme.xml", "<x/>");
    // The outer element is never closed, but the definition inside is complete. It would be found
    // if the part read before the error were kept.
    WritePackage("broken", R"(<l><Definition type="image" name="pic" src="x.png"/>)");
    ASSERT_TRUE(Start());
    // Three different failures: a folder without libraries.xml, a library that is not well formed,
    // and no folder at all. The restriction is checked after each one.
    for (const char16_t* package : {u"nolibs", u"broken", u"missing_folder"}) {
        SCOPED_TRACE(std::string(WideToUtf8(package)));
        EXPECT_FALSE(engine->LoadPackage(package, package, true, false));
        EXPECT_TRUE(Files().FileExists(u"only_system.xml"));
    }
    EXPECT_EQ(Library().GetDefinitionCount(u"pic"), 0u) << "a broken file leaves nothing of it";
}

TEST_F(LoadPackageTest, SourcesOnlyAddsTheSourcesWithoutReadingLibraries) {
    ASSERT_TRUE(Start());
    // The package's library does define "pic", so a count of 0 below shows that it was not read.
    EXPECT_TRUE(engine->LoadPackage(u"pkg", u"pkg", true, true));
    EXPECT_TRUE(Files().HasGroup(u"pkg"));
    EXPECT_EQ(Library().GetDefinitionCount(u"pic"), 0u);
}

TEST_F(LoadPackageTest, TheInputPackageAlsoBringsTheSoundDefinitions) {
    // The fixture writes no library list for "input", and a package without one fails to load.
    Write("input/libraries.xml", "<libraries/>");
    Write("input/Audio/Audio.xml", R"(<Audio><Sound name="chime" source="Audio\chime.ogg"/></Audio>)");
    WritePackage("sounds", "<l/>");
    Write("sounds/Audio/Audio.xml", R"(<Audio><Sound name="other" source="Audio\other.ogg"/></Audio>)");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(engine->LoadPackage(u"sounds", u"sounds", true, false));
    EXPECT_FALSE(engine->GetAudio()->HasSound(u"other")) << "only the folder \"input\" loads sounds";
    // The group is called "data" here, so it is the folder name and not the group name that brings
    // in the sounds.
    ASSERT_TRUE(engine->LoadPackage(u"data", u"input", true, false));
    EXPECT_TRUE(engine->GetAudio()->HasSound(u"chime"));
}

} // namespace
