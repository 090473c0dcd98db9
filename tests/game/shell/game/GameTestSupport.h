/*
 * Builds the surroundings the game tests run in and takes them down again. GameTest loads small
 * movie and sound lists, makes the registry, the root and the clocks, and installs a TestLink as
 * the game's user-interface link. The game itself comes later, from Start, so a test can first
 * change files, players or the link's switches. Much of what the game asks of the link becomes a
 * line of text in one log; Take returns and empties it, so tests compare the calls together with
 * their order.
 */
#pragma once
// A game object over a headless sound service, a scene root with the game's
// movies as small definitions, the clocks, a profile store in a temporary
// data home, and a user-interface link that plays the screen manager and the
// book, logging what the game asks of them.
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/game/GameUiLink.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "tests/engine/core/store/UserDataHome.h"
#include "tests/engine/render/audio/AudioTestSupport.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gametest {

using namespace TolvEngine;

// A video that stays open until closed.
class FakeVideo : public IImageSource {
public:
    bool Open(bool loop) override {
        looped = loop;
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    // The video does not end by itself; a test ends it by calling Close.
    bool Update() override { return false; }
    // Half the logical screen of 1024 by 768 in each direction, so fitting the video to the screen
    // gives a scale of 2.
    uint32_t GetWidth() const override { return 512; }
    uint32_t GetHeight() const override { return 384; }
    // looped starts as true so that a call of Open(false) leaves a visible mark.
    bool open = false, looped = true;
};

// Stands for the book the link hands out; the game only passes its pointer back.
struct Stub {
    // Empty until GetOrCreateScreen makes the book's screen; from then on it tells the book's
    // screen from the others.
    InstanceHandle instance;
    int32_t state = -1;
};

// Answers from its public switches and logs the requests. It does not own the root or the library:
// the fixture sets both pointers before a game exists and keeps the objects alive longer than the
// game.
class TestLink : public GameUiLink {
public:
    Instance_Movie* GetRoot() override { return root; }
    DefinitionLibrary* GetDefinitionLibrary() override { return library; }
    // Loads nothing and reports success for any name. The two digits at the end of the entry are
    // libraries, then flag.
    bool LoadPackage(const WString& group, const WString& folder, bool libraries, bool flag) override {
        Log("package:" + Text(group) + "/" + Text(folder) + (libraries ? "/1" : "/0") + (flag ? "/1" : "/0"));
        return true;
    }
    void UpdateWidescreenBars() override { Log("bars"); }

    bool IsDialogLayerLoaded() const override { return dialogsLoaded; }
    InstanceHandle GetOrCreateScreen(const WString& name, const WString& definition, bool open, bool modal) override {
        // Logged before the lookup, so opening a screen that already exists leaves an entry too.
        // The open and modal arguments have no effect beyond the log.
        Log("screen:" + Text(name) + "/" + Text(definition) + (open ? "/open" : "") + (modal ? "/modal" : ""));
        Instance_Movie* dialogs = Dialogs();
        InstanceHandle screen = dialogs->GetChildByName(name);
        // An existing screen is returned as it is, so the book does not get a second pages child.
        if (screen.IsValid()) return screen;
        // The objective dialog is a movie with pages; the rest are empty.
        screen = dialogs->CreateInstance(name == u"Game_ObjectiveDialog" ? WString(u"objective") : name, name);
        // When CreateInstance gives no instance, an empty movie takes its place, as for
        // MainMenuDialog, which kGameLibrary does not define.
        if (!screen.IsValid()) screen = dialogs->CreateEmptyInstance(name);
        if (name == u"BookScreen") {
            book.instance = screen;
            screen.GetMovie<Instance_Movie>()->CreateInstance(u"pages", u"pages");
        }
        return screen;
    }
    InstanceHandle FindOpenScreen(const WString& name) override { return Dialogs()->GetChildByName(name); }
    // The screens' layer, made with the root.
    Instance_Movie* Dialogs() { return root->GetChildByName(u"_dialogs").GetMovie<Instance_Movie>(); }
    void CloseModalScreens() override { Log("close modal screens"); }
    void Close(const InstanceHandle& screen, bool accepted) override {
        // The screen stays in the tree, so FindOpenScreen goes on finding it after a close.
        Log("close:" + Name(screen) + (accepted ? "/ok" : "/cancel"));
    }
    void CenterInArea(const InstanceHandle& screen, float x, float y) override {
        // The offsets are cut to whole numbers to keep the entries simple: 200.0 is logged as 200.
        Log("centre:" + Name(screen) + "/" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void SetOpenedFromScene(const InstanceHandle& menu, bool fromScene) override {
        Log("from scene:" + Name(menu) + (fromScene ? "/1" : "/0"));
    }

    InstanceHandle FindComponentByName(const InstanceHandle& below, const WString& name) override {
        // Components are looked up below the book's screen alone; for another screen the handle
        // comes back empty.
        return below == book.instance ? below.GetChildByName(name.c_str()) : InstanceHandle();
    }
    bool HasFocus(const InstanceHandle& component) override { return component == focused; }
    void SetFocus(const InstanceHandle& component) override {
        Log("focus:" + Name(component));
        // Remembered so that HasFocus answers true for this component until another one is given
        // the focus.
        focused = component;
    }
    void SetEnabled(const InstanceHandle& component, bool enabled) override {
        Log("enable:" + Name(component) + (enabled ? "/1" : "/0"));
    }

    IImageSource* ReplaceMovieVideo(const InstanceHandle& image, const WString& colour, const WString& alpha) override {
        Log("video:" + Name(image) + "/" + Text(colour) + "/" + Text(alpha));
        // Null plays the part of a video that cannot be found.
        return videoAvailable ? &video : nullptr;
    }

    MapScreen* AsMapScreen(const InstanceHandle& screen) override {
        // Validity is tested before the comparison, because book.instance is itself empty until
        // the book is made and an empty handle could otherwise match it.
        return bookIsMapScreen && screen.IsValid() && screen == book.instance ? reinterpret_cast<MapScreen*>(&book)
                                                                               : nullptr;
    }
    InstanceHandle GetInstance(MapScreen* b) override { return Book(b)->instance; }
    void RegisterConsoleCommands(MapScreen* b, bool on) override {
        Book(b);
        Log(on ? "book commands on" : "book commands off");
    }
    int32_t GetState(MapScreen* b) override { return Book(b)->state; }
    void SetState(MapScreen* b, int32_t state) override {
        Log("book state:" + std::to_string(state));
        Book(b)->state = state;
    }
    void Update(MapScreen* b) override {
        Book(b);
        // Counted rather than logged, so calls made once a frame do not fill the log that tests
        // compare.
        ++bookUpdates;
    }
    void EnsureProfileGameData(MapScreen* b) override {
        Book(b);
        Log("ensure records");
    }

    // The log since the last call, one entry a line.
    std::string Take() {
        std::string all;
        // Each entry ends in a line break, the last one too, and an empty log gives an empty
        // string.
        for (const std::string& line : log) all += line + "\n";
        log.clear();
        return all;
    }
    void Log(const std::string& line) { log.push_back(line); }
    static std::string Text(const WString& text) { return WideToUtf8(text); }
    static std::string Name(const InstanceHandle& h) {
        // A handle whose instance is gone gives null here, so it is logged as (none) instead of
        // being followed.
        const Instance_Base* instance = h.GetMovie<Instance_Base>();
        return instance ? Text(instance->GetName()) : "(none)";
    }

    Stub* Book(MapScreen* b) {
        // The link's methods that take a book pass it through here, so a pointer other than the
        // one handed out fails the test, which still runs on with the link's own book.
        EXPECT_EQ(reinterpret_cast<Stub*>(b), &book);
        return &book;
    }
    Instance_Movie* root = nullptr;
    DefinitionLibrary* library = nullptr;
    bool dialogsLoaded = false;
    bool bookIsMapScreen = true;
    bool videoAvailable = true;
    FakeVideo video;
    Stub book;
    InstanceHandle focused;
    int bookUpdates = 0;
    std::vector<std::string> log;
};

// The game's movies: the animations with a few frames, the cursor with its
// "anim" child, the objective dialog with three pages.
inline const char* kGameLibrary = R"(<lib>
    <Definition type="movie" name="loading_anim1" length="6" fps="60"/>
    <Definition type="movie" name="paused_anim1" length="4" fps="60"/>
    <Definition type="movie" name="IntroFade" length="3" fps="60"/>
    <Definition type="movie" name="objective" length="3" fps="60"/>
    <Definition type="movie" name="pages" length="8" fps="60"/>
    <Definition type="movie" name="board" length="1" fps="60"/>
    <Definition type="movie" name="cursor_anim" length="4" fps="60"/>
    <Definition type="movie" name="gameCursor" length="5" fps="60">
        <Instance type="library" instancename="anim" definition="cursor_anim" depth="1" create="0" death="5"
                  regx="0" regy="0"><Frame/></Instance>
    </Definition>
</lib>)";

// The music tracks and the effects are in separate classes, so a change of the Music volume can be
// checked by itself. loop and short play the same file; the second argument of PlaySound makes one
// of them repeat.
inline const char* kGameSounds = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="Main_Theme" source="Audio\long.wav" class="Music"/>
    <Sound name="album_music" source="Audio\long2.wav" class="Music"/>
    <Sound name="loop" source="Audio\short.wav" class="Effects"/>
    <Sound name="short" source="Audio\short.wav" class="Effects"/>
</Audio>)";

class GameTest : public audiotest::AudioTest {
protected:
    void SetUp() override {
        audiotest::AudioTest::SetUp();
        // The sound list has to be in place before LoadConfig reads it. A fixture with more sounds
        // therefore sets the sounds pointer before it calls this SetUp.
        SetConfig(sounds);
        // Stored before a game exists, so a test can erase the entry and start without a
        // configuration.
        m_files[u"config.xml"] = audiotest::Bytes(R"(<Config><MAX_FONT_REDUCE>2</MAX_FONT_REDUCE></Config>)");
        ASSERT_TRUE(m_audio->LoadConfig());
        lua = std::make_unique<LuaMgr2>();
        ASSERT_TRUE(lua->Init());
        registry = std::make_unique<InstanceRegistry>();
        registry->SetDefinitions(&library);
        registry->SetDefaultInstanceClass(RInstanceClass::Cast(Instance_Movie::GetStaticClass()));
        XmlNode file;
        ASSERT_TRUE(file.Parse(kGameLibrary, false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        // Images are plain movies here: the game only places and scales them.
        Definition_Image::SetInstanceFactory([](const Definition_Image&, const WString& name) {
            auto* image = new Instance_Movie();
            image->Init(name);
            return image;
        });
        root = std::make_unique<Instance_Movie>();
        root->Init(u"root");
        registry->RegisterInstance(root.get());
        // TestLink::Dialogs looks this layer up by name, and GetOrCreateScreen uses the result
        // without a null check, so it must exist before the game asks for a screen.
        root->CreateEmptyInstance(u"_dialogs");
        time = std::make_unique<TimeManager>();
        link.root = root.get();
        link.library = &library;
        SetGameUiLink(&link);
    }
    void TearDown() override {
        // The game goes first, because its destructor still takes itself out of the root and the
        // sound service. The root goes before the registry it is registered with.
        game.reset();
        SetGameUiLink(nullptr);
        Definition_Image::SetInstanceFactory(nullptr);
        time.reset();
        root.reset();
        registry.reset();
        lua.reset();
        audiotest::AudioTest::TearDown();
    }

    Game& Start() {
        // The new game is constructed before the assignment deletes an old one, so a test that
        // starts a second game resets the first beforehand. The storage is the fixture's, so the
        // next game finds what the last one saved.
        game = std::make_unique<Game>(&user.storage, &host);
        return *game;
    }
    // A player whose three game records exist (or not), made current.
    ProfileInfo* AddPlayer(const char16_t* name, bool withRecords = true) {
        IProfileMgr* store = game ? game->GetProfileMgr() : nullptr;
        std::unique_ptr<IProfileMgr> own;
        // Without a game a temporary store is opened with the game's own file name, version and
        // storage, so a game started afterwards reads the same players.
        if (!store) store = (own = std::make_unique<IProfileMgr>(Game::kProfileFile, 0, Game::kProfileFileVersion,
                                                                 &user.storage, &host)).get();
        IProfile* profile = store->CreateProfile(name);
        ProfileInfo* info = nullptr;
        if (withRecords) {
            // The records have fixed places: null first, ProfileInfo second, Levels third.
            profile->m_ProfileInfos.emplace_back(nullptr);
            profile->m_ProfileInfos.emplace_back(info = new ProfileInfo());
            profile->m_ProfileInfos.emplace_back(new Levels());
        }
        store->Save();
        // The temporary store takes its records with it when the function returns, so null is
        // given instead of a dangling pointer. The result is also null when no records were asked
        // for.
        return own ? nullptr : info;
    }
    // Dots in the path step down the tree, as in _dialogs.BookScreen.pages; null means there is no
    // such child.
    Instance_Movie* Child(const char16_t* path) { return root->GetChildByName(path).GetMovie<Instance_Movie>(); }

    // The sound list; fixtures may name more sounds before SetUp.
    const char* sounds = kGameSounds;
    std::unique_ptr<LuaMgr2> lua;
    DefinitionLibrary library;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<Instance_Movie> root;
    std::unique_ptr<TimeManager> time;
    storetest::UserDataHome user{u"Game Test"};
    recordstest::QuietHost host;
    TestLink link;
    // Declared last, so it is also destroyed before the storage, the host and the link it uses.
    std::unique_ptr<Game> game;
};

} // namespace gametest
