/*
 * Drives a whole EngineManager through start-up, frame steps and shutdown with a counting game, a
 * manual clock and a temporary data home. Each test makes its engine as a local, so it is built
 * after SetUp has prepared the clock, the messages and the settings folder, and destroyed before
 * TearDown undoes them. The frame work is judged by what it leaves behind: the game's counters,
 * the screens in the tree, a cleared canvas or a texture that is loaded again.
 */
#include "engine/core/EngineManager.h"

#include "engine/core/ITolvGame.h"
#include "engine/core/profiles/IProfileHost.h"
#include "engine/core/window/RenderInstanceCanvas.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/RenderManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/textures/ResourceTextureD3D.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/input/UserInterface.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TolvEngine;

namespace {

// Counts the engine's calls in place of a real game. startResult is what StartGame returns, so a
// test can make start-up fail, and one OnEvent call fills the same index of eventNames and
// eventValues.
class FakeGame final : public ITolvGame {
public:
    bool startResult = true;
    int starts = 0, updates = 0, shutdowns = 0;
    bool StartGame() override { ++starts; return startResult; }
    bool QuitGame() override { return true; }
    void Resume() override {}
    void Pause() override {}
    std::vector<std::vector<WString>> eventNames, eventValues;
    void OnEvent(const std::vector<WString>& names, const std::vector<WString>& values) override {
        eventNames.push_back(names);
        eventValues.push_back(values);
    }
    void Shutdown() override { ++shutdowns; }
    void Update() override { ++updates; }
};

// The game and the clock are members, so they outlive the engine that is given pointers to them in
// the test body.
class EngineManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        workingDir = platform::GetWorkingDirectory();
        platform::SetClock(&clock);
        platform::ResetMessages();
        // Boxes recorded by earlier tests are dropped, so that a test can count its own from zero.
        platform::ClearRecordedMessageBoxes();
        config.applicationName = u"Vowmere - Orvenna";
        config.workingFolder = FromUtf8(workingDir);
        // Start-up and shutdown read and write the per-user settings.
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        platform::ResetMessages();
        platform::SetRefusedRemoteSessionForTest(false);
        unsetenv("TOLV_FRAME_LIMIT");
        unsetenv("XDG_DATA_HOME");
        // Some tests run in a temporary program folder that is deleted when they end, so the
        // process is put back where it started.
        platform::SetWorkingDirectory(workingDir);
    }
    static WString FromUtf8(const std::string& s) { return Utf8ToWide(s); }
    // A 2 x 2 uncompressed TGA, top-left first, 32 bits.
    static std::string RedTga() {
        // The 18 header bytes give type 2 (uncompressed true colour), a width and height of 2, 32
        // bits a pixel and the top-left origin in 0x28. An initializer list is used because the
        // zero bytes would end a C string.
        std::string tga{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
        // Pixels are stored blue, green, red, alpha, so each of the four is opaque red.
        for (int i = 0; i < 4; ++i) tga += std::string{'\x00', '\x00', '\xff', '\xff'};
        return tga;
    }
    // Steps until one more update has run (the idle steps move the manual clock).
    void Update(EngineManager& engine) {
        const int before = game.updates;
        // An update falls due after about 17 idle steps of 1 ms, so 100 steps leave ample room,
        // while the bound keeps a stalled engine from hanging the test.
        for (int i = 0; i < 100 && game.updates == before; ++i) engine.Step(true);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GT(game.updates, before);
    }

    std::string workingDir;
    tolvtest::TempDir dataHome;
    // The clock runs at a million ticks a second, so one tick is a microsecond and time does not
    // depend on the machine's speed.
    platform::ManualClock clock{1'000'000};
    StartupConfig config;
    FakeGame game;
};

TEST_F(EngineManagerTest, RunsOneUpdatePerDuePeriodUntilQuit) {
    // The limit makes Run return after five frames, as nothing in this test asks the engine to
    // quit.
    setenv("TOLV_FRAME_LIMIT", "5", 1);
    EngineManager engine;
    EXPECT_EQ(EngineManager::GetInstance(), &engine);
    ASSERT_TRUE(engine.Init(config, &game));
    EXPECT_TRUE(engine.IsInitialised());
    EXPECT_EQ(game.starts, 1);
    engine.Run();
    EXPECT_EQ(game.updates, 5);
    EXPECT_EQ(platform::FramesPresented(), 5u);
    // Each update waited for its period: the idle steps slept 1 ms each.
    EXPECT_GE(clock.Counter(), 5 * 16667);
    engine.SaveAndShutdown();
    EXPECT_EQ(game.shutdowns, 1);
    // The display options went to the game at the end of start-up and at shutdown.
    ASSERT_EQ(game.eventNames.size(), 2u);
    EXPECT_EQ(game.eventNames[0],
              (std::vector<WString>{u"FullScreen", u"Widescreen", u"SoftwareMode", u"ForcedSoftware", u"16Bit"}));
    // The values are checked only as flags, since which options are on is not what this test
    // fixes.
    for (const auto& values : game.eventValues) {
        ASSERT_EQ(values.size(), 5u);
        for (const WString& v : values) EXPECT_TRUE(v == u"0" || v == u"1");
    }
    EXPECT_FALSE(engine.IsInitialised());
}

TEST_F(EngineManagerTest, GameThatCannotStartFailsStartUp) {
    game.startResult = false;
    EngineManager engine;
    EXPECT_FALSE(engine.Init(config, &game));
    EXPECT_FALSE(engine.IsInitialised());
    EXPECT_EQ(engine.GetFrameTimer(), nullptr); // released
}

TEST_F(EngineManagerTest, RemoteSessionIsRefusedWithAMessage) {
    platform::SetRefusedRemoteSessionForTest(true);
    EngineManager engine;
    EXPECT_FALSE(engine.Init(config, &game));
    // The refusal comes before the game is started, so StartGame has not been called.
    EXPECT_EQ(game.starts, 0);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Critical Error");
    EXPECT_EQ(boxes[0].text, "You are running in a terminal services session, which is not supported.");
}

TEST_F(EngineManagerTest, ScreenManagerRunsFromStartUpToShutdownOverTheUserInterface) {
    // No frame limit is needed here, because the test steps the engine itself and does not call
    // Run.
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    _ScreenMgr* manager = _ScreenMgr::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(engine.GetScreenMgr(), manager);
    Instance_Movie* root = engine.GetUserInterface()->GetRoot();
    ASSERT_TRUE(root->GetChildByName(u"_dialogs").IsValid());

    // The dialog layer takes screens once its load event has reached the manager.
    Update(engine);
    ASSERT_TRUE(manager->GetDialogs().IsValid());
    Screen* screen = manager->GetOrCreateScreenOfClass(u"", "Screen", u"box", true, false).GetMovie<Screen>();
    ASSERT_NE(screen, nullptr);
    // Only the frame step's screen updates move it on: open, then closed and deleted.
    for (int i = 0; i < 20 && screen->GetStateMachine().GetState() != kScreenOpen; ++i) Update(engine);
    ASSERT_EQ(screen->GetStateMachine().GetState(), kScreenOpen);
    // The screen is deleted once it has closed, so from here on the test looks it up by name under
    // the dialog layer and leaves the pointer alone.
    screen->Close(false);
    Instance_Movie* dialogs = manager->GetDialogs().GetMovie<Instance_Movie>();
    for (int i = 0; i < 20 && dialogs->GetChildByName(u"box").IsValid(); ++i) Update(engine);
    EXPECT_FALSE(dialogs->GetChildByName(u"box").IsValid());

    engine.SaveAndShutdown();
    EXPECT_EQ(_ScreenMgr::GetInstance(), nullptr);
    EXPECT_EQ(engine.GetScreenMgr(), nullptr);
}

TEST_F(EngineManagerTest, InstancesGetCanvasesOfTheRenderManager) {
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    IInstanceCanvas* canvas = engine.GetUserInterface()->GetRoot()->GetCanvas(true);
    EXPECT_NE(dynamic_cast<RenderInstanceCanvas*>(canvas), nullptr);
    canvas->DrawRect(0, 0, 10, 10, 0xFFFFFFFF, true);
    // The rectangle is filed under pass 1, which shows that the canvas holds something before the
    // frame that must clear it.
    EXPECT_TRUE(canvas->HasContentInPass(1));
    Update(engine);
    EXPECT_TRUE(canvas->IsClear()) << "the root's canvas lasts one frame";
    engine.SaveAndShutdown();
}

TEST_F(EngineManagerTest, ParticleImagesComeFromTheUserInterfacesImageDefinitions) {
    // Declared before the engine, so the folder is still there until the engine has been
    // destroyed.
    tolvtest::TempDir program;
    tolvtest::WriteFileBytes(program.Path() / "input/dot.tga", RedTga());
    config.workingFolder = FromUtf8(program.Path().string());
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    // The definition names the file without "input/", although it was written there: image paths
    // are resolved below that folder.
    ASSERT_TRUE(engine.GetUserInterface()->GetDefinitionLibrary()->AddImageDefinition(u"dot", u"dot.tga"));
    ParticleImage image;
    ASSERT_TRUE(ParticleEffectLibrary::GetInstance()->ResolveImage(u"dot", image));
    EXPECT_NE(image.texture, nullptr);
    EXPECT_EQ(image.name, u"dot");
    EXPECT_FALSE(ParticleEffectLibrary::GetInstance()->ResolveImage(u"absent", image));
    engine.SaveAndShutdown();
}

TEST_F(EngineManagerTest, ProfilesSwitchTheDisplayModeAndSetTheSoundClassVolumes) {
    tolvtest::TempDir program;
    // The configuration declares the one sound class whose volume is changed below.
    tolvtest::WriteFileBytes(program.Path() / "input/Audio/Audio.xml", R"(<Audio><ClassDef name="Music"/></Audio>)");
    config.workingFolder = FromUtf8(program.Path().string());
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    ASSERT_TRUE(engine.GetAudio()->LoadConfig());
    IProfileHost& host = GetEngineProfileHost();
    // The starting mode is read, not assumed, so the test switches to the opposite and back from
    // either one.
    const bool full = engine.IsFullScreen();
    host.SetFullScreen(!full);
    EXPECT_EQ(engine.IsFullScreen(), !full);
    EXPECT_EQ(host.IsFullScreen(), !full);
    host.SetFullScreen(full);
    EXPECT_EQ(engine.IsFullScreen(), full);
    const float before = engine.GetAudio()->GetClassVolume(u"Music");
    // The new volume is picked from the other half of the range, so it differs from the old one
    // whatever that was. Both values are exact in a float, which allows the comparison for
    // equality.
    host.SetClassVolume(u"Music", before > 0.5f ? 0.25f : 0.75f);
    EXPECT_EQ(engine.GetAudio()->GetClassVolume(u"Music"), before > 0.5f ? 0.25f : 0.75f);
    engine.SaveAndShutdown();
}

TEST_F(EngineManagerTest, ARecreatedDeviceLoadsTheTexturesAgainOnUse) {
    tolvtest::TempDir program;
    tolvtest::WriteFileBytes(program.Path() / "input/dot.tga", RedTga());
    config.workingFolder = FromUtf8(program.Path().string());
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    ResourceManager& resources = *engine.GetResourceManager();
    const uint32_t id = ResourceTextureD3D::Acquire(u"dot.tga", resources, false);
    // Looking the resource up without the second argument loads it; passing true only reads its
    // present state. The checks below rely on that difference, since a plain lookup would reload
    // the texture and hide its loss.
    ASSERT_NE(resources.GetResource(id), nullptr);
    ASSERT_TRUE(resources.GetResource(id, true)->IsLoaded());
    engine.GetRenderManager()->RecreateDevice();
    EXPECT_FALSE(resources.GetResource(id, true)->IsLoaded()) << "the old device's texture went with it";
    // The device has to be there again before the plain lookup below can load the texture.
    ASSERT_TRUE(engine.GetRenderManager()->CreateDevice());
    EXPECT_TRUE(resources.GetResource(id)->IsLoaded());
    engine.SaveAndShutdown();
}

TEST_F(EngineManagerTest, GlobalPointerIsClearedWithTheEngine) {
    {
        // The inner scope ends the engine's life before the pointer is checked; Init is not needed
        // for the pointer to be set.
        EngineManager engine;
        EXPECT_EQ(EngineManager::GetInstance(), &engine);
    }
    EXPECT_EQ(EngineManager::GetInstance(), nullptr);
}

} // namespace
