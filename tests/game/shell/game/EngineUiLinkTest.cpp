// The game's link inside a running engine: screens, widgets and image videos
// are the engine's own.
#include "game/shell/game/EngineUiLink.h"

#include "engine/core/EngineManager.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/ui/input/UserInterface.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Component.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TolvEngine;

namespace {

// The smallest game the engine will run. Counting its updates lets the fixture tell when a step of
// the engine has got as far as the game.
class CountingGame final : public ITolvGame {
public:
    bool StartGame() override { return true; }
    bool QuitGame() override { return true; }
    void Resume() override {}
    void Pause() override {}
    void OnEvent(const std::vector<WString>&, const std::vector<WString>&) override {}
    void Shutdown() override {}
    void Update() override { ++updates; }
    int updates = 0;
};

class EngineUiLinkTest : public ::testing::Test {
protected:
    // The clock, the messages and the data directory are set before Init, so the engine starts
    // with the test's own. The definitions come after it, because the library belongs to the
    // engine's user interface.
    void SetUp() override {
        workingDir = platform::GetWorkingDirectory();
        platform::SetClock(&clock);
        platform::ResetMessages();
        // Points the user's data directory at a temporary one, so that the test leaves the real
        // one alone. The 1 replaces a value that is already set.
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
        config.applicationName = u"Vowmere - Orvenna";
        config.clientWidth = 1024;
        config.clientHeight = 768;
        config.workingFolder = Utf8ToWide(workingDir);
        ASSERT_TRUE(engine.Init(config, &game));
        // "dialog" builds a screen.
        XmlNode file, meta;
        ASSERT_TRUE(file.Parse(R"(<lib><Definition type="movie" name="dialog" length="1" fps="30"><Frame/>
            </Definition></lib>)", false));
        // The movie gets its class from this separate metadata, matched by the name "dialog". This
        // is what makes an instance of it a Screen and not a plain movie.
        ASSERT_TRUE(meta.Parse(R"(<meta><Definition name="dialog"><Nuggets><MovieClassNugget>
            <MovieClassName>Screen</MovieClassName></MovieClassNugget></Nuggets></Definition></meta>)", false));
        DefinitionLibrary* library = engine.GetUserInterface()->GetDefinitionLibrary();
        ASSERT_TRUE(library->LoadLibraryFile(file));
        ASSERT_TRUE(library->LoadLibraries(nullptr, &meta, false));
    }
    // The engine shuts down while the test's clock and data directory are still in force. Only
    // then are they withdrawn and the working directory put back for the next test.
    void TearDown() override {
        engine.SaveAndShutdown();
        platform::SetClock(nullptr);
        platform::ResetMessages();
        unsetenv("XDG_DATA_HOME");
        platform::SetWorkingDirectory(workingDir);
    }
    // One step need not reach the game, so the engine is stepped until the counter moves, at most
    // 100 times to keep a stuck engine from hanging the test. A failure here ends only this
    // helper, not the test that called it.
    void Update() {
        const int before = game.updates;
        for (int i = 0; i < 100 && game.updates == before; ++i) engine.Step(true);
        ASSERT_GT(game.updates, before);
    }

    std::string workingDir;
    tolvtest::TempDir dataHome;
    platform::ManualClock clock{1'000'000};
    StartupConfig config;
    CountingGame game;
    // Declared after config and game, so it is destroyed before them; Init was given a pointer to
    // the game.
    EngineManager engine;
    EngineUiLink link;
};

// Follows the link through the life of a screen: nothing can be created before the first update
// has loaded the dialog layer, then screens are created, found, shared by name and closed.
TEST_F(EngineUiLinkTest, ScreensAreTheScreenManagersOnceItsDialogLayerHasLoaded) {
    EXPECT_FALSE(link.IsDialogLayerLoaded());
    // Asking too early gives an invalid handle and is no error.
    EXPECT_FALSE(link.GetOrCreateScreen(u"dialog", u"", true, true).IsValid());
    Update();
    ASSERT_TRUE(link.IsDialogLayerLoaded());
    EXPECT_EQ(link.GetVirtualWidth(), 1024.0f);
    EXPECT_EQ(link.GetVirtualHeight(), 768.0f);

    // No definition of its own: the name's.
    const InstanceHandle handle = link.GetOrCreateScreen(u"dialog", u"", true, true);
    Screen* screen = handle.GetMovie<Screen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetParent(), _ScreenMgr::GetInstance()->GetDialogs().GetMovie<Instance_Movie>());
    EXPECT_TRUE(screen->IsModal());
    // The same name again returns the screen that exists already, and does not build a second one.
    EXPECT_EQ(link.GetOrCreateScreen(u"dialog", u"dialog", true, true).GetMovie<Screen>(), screen);
    // One definition can serve several screens, as it is the screen's name that tells them apart.
    Screen* other = link.GetOrCreateScreen(u"second", u"dialog", false, false).GetMovie<Screen>();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, screen);

    EXPECT_EQ(link.FindOpenScreen(u"dialog").GetMovie<Screen>(), screen);
    EXPECT_FALSE(link.FindOpenScreen(u"second").IsValid()) << "created closed";
    link.CenterInArea(handle, 200, 0);
    link.Close(handle, false);
    EXPECT_EQ(screen->GetRequestedScreenState(), kScreenClosing) << "a modal screen fades out";
    // Fading takes several updates, so the loop waits until the screen is no longer found. The
    // limit of 60 turns a screen that never closes into a failure of the next check.
    for (int i = 0; i < 60 && link.FindOpenScreen(u"dialog").IsValid(); ++i) Update();
    EXPECT_FALSE(link.FindOpenScreen(u"dialog").IsValid()) << "closed once faded out";

    // The returned handle is not kept, since the screen is looked up by name. It is modal, so
    // CloseModalScreens must close it without being told which one.
    link.GetOrCreateScreen(u"third", u"dialog", true, true);
    ASSERT_TRUE(link.FindOpenScreen(u"third").IsValid());
    link.CloseModalScreens();
    for (int i = 0; i < 60 && link.FindOpenScreen(u"third").IsValid(); ++i) Update();
    EXPECT_FALSE(link.FindOpenScreen(u"third").IsValid());
}

// Both components are called profile1. The deep one lies in a branch created earlier, so a plain
// depth-first search would meet it first; the link must look at all children of a movie before it
// goes down into them.
TEST_F(EngineUiLinkTest, AComponentBesideComesBeforeOneDeeperInAnEarlierBranch) {
    Instance_Movie* root = engine.GetUserInterface()->GetRoot();
    Instance_Movie* book = root->CreateEmptyInstance(u"book").GetMovie();
    ASSERT_NE(book, nullptr);
    Instance_Movie* first = book->CreateEmptyInstance(u"first").GetMovie();
    ASSERT_NE(first, nullptr);
    auto* deep = first->CreateInstanceOfClass(u"", u"profile1", "Component").GetMovie<Component>();
    auto* near = book->CreateInstanceOfClass(u"", u"profile1", "Component").GetMovie<Component>();
    ASSERT_TRUE(deep && near);
    EXPECT_EQ(link.FindComponentByName(book->GetMovieHandle(), u"profile1").GetMovie<Component>(), near);
}

// The tree is book, pages, then a plain movie called profile1 beside spread, which holds the real
// component. The search must pass over the movie although its name fits, and go on into spread.
TEST_F(EngineUiLinkTest, ComponentsAreFoundDepthFirstAndTakeFocusAndEnabling) {
    Instance_Movie* root = engine.GetUserInterface()->GetRoot();
    Instance_Movie* book = root->CreateEmptyInstance(u"book").GetMovie();
    ASSERT_NE(book, nullptr);
    Instance_Movie* pages = book->CreateEmptyInstance(u"pages").GetMovie();
    ASSERT_NE(pages, nullptr);
    pages->CreateEmptyInstance(u"profile1"); // a movie, not a component
    Instance_Movie* spread = pages->CreateEmptyInstance(u"spread").GetMovie();
    ASSERT_NE(spread, nullptr);
    auto* field = spread->CreateInstanceOfClass(u"", u"profile1", "Component").GetMovie<Component>();
    ASSERT_NE(field, nullptr);

    const InstanceHandle found = link.FindComponentByName(book->GetMovieHandle(), u"profile1");
    EXPECT_EQ(found.GetMovie<Component>(), field);
    EXPECT_FALSE(link.FindComponentByName(book->GetMovieHandle(), u"absent").IsValid());
    // An invalid starting point finds nothing, just like an unknown name.
    EXPECT_FALSE(link.FindComponentByName(InstanceHandle(), u"profile1").IsValid());

    // The component does not have the focus by itself, so the second check proves that SetFocus
    // gave it.
    EXPECT_FALSE(link.HasFocus(found));
    link.SetFocus(found);
    EXPECT_TRUE(link.HasFocus(found));
    link.SetEnabled(found, false);
    EXPECT_FALSE(field->IsEnabled());
    link.SetEnabled(found, true);
    EXPECT_TRUE(field->IsEnabled());
}

// The image starts with a picture as its source. After the call it must use the very video source
// that was returned, so the caller and the image share one object.
TEST_F(EngineUiLinkTest, VideosReplaceTheImagesOwnSource) {
    DefinitionLibrary* library = engine.GetUserInterface()->GetDefinitionLibrary();
    ASSERT_TRUE(library->AddImageDefinition(u"picture", u"..\\for_video.png"));
    Instance_Movie* root = engine.GetUserInterface()->GetRoot();
    const InstanceHandle image = root->CreateInstance(u"picture", u"picture");
    auto* picture = image.GetMovie<Instance_Image>();
    ASSERT_NE(picture, nullptr);
    IImageSource* video = link.ReplaceMovieVideo(image, u"..\\intro.ogv", WString());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(picture->GetVideoSource(), video);
    // The root is a movie and not an image, so there is no source to replace and the result is
    // null.
    EXPECT_EQ(link.ReplaceMovieVideo(root->GetMovieHandle(), u"..\\intro.ogv", WString()), nullptr)
        << "a movie has no video";
}

} // namespace
