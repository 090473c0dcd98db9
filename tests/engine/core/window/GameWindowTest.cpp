// The game window with the engine around it, on the headless window system:
// placement, close handling, activation, the display-mode switch, the
// session lock and the frame step's idle paths.
#include "engine/core/CommandLine.h"
#include "engine/core/EngineManager.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/window/IWindowInputHandler.h"
#include "engine/core/window/RenderWindow.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/RenderManager.h"
#include "engine/render/audio/Audio.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/window/Keys.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

class FakeGame final : public ITolvGame {
public:
    bool quitResult = true;
    int quits = 0, resumes = 0, pauses = 0, updates = 0;
    bool StartGame() override { return true; }
    bool QuitGame() override { ++quits; return quitResult; }
    void Resume() override { ++resumes; }
    void Pause() override { ++pauses; }
    void OnEvent(const std::vector<WString>&, const std::vector<WString>&) override {}
    void Shutdown() override {}
    void Update() override { ++updates; }
};

class FakeInput final : public IWindowInputHandler {
public:
    std::vector<std::string> events;
    bool held[3] = {};
    void OnMouseDown(int b, uintptr_t f) override { Add("down", b, int(f)); }
    void OnMouseUp(int b, uintptr_t f) override { Add("up", b, int(f)); }
    void OnMouseMove(int x, int y) override { Add("move", x, y); }
    void OnKeyDown(int vk) override { Add("key", vk, 0); }
    void OnKeyUp(int vk) override { Add("keyup", vk, 0); }
    void OnChar(char16_t c) override { Add("char", int(c), 0); }
    void UpdateHover() override { events.push_back("hover"); }
    void OnMouseLeftWindow() override { events.push_back("left"); }
    bool IsButtonHeld(int b) const override { return held[b]; }

private:
    void Add(const char* what, int a, int b) {
        events.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

constexpr int kOuterWidth = 1024 + 6;  // the headless frame: 3 at each side
constexpr int kOuterHeight = 768 + 29; // caption 26 and 3 below

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        workingDir = platform::GetWorkingDirectory();
        platform::SetClock(&clock);
        platform::ResetMessages();
        platform::ClearRecordedMessageBoxes();
        auto system = std::make_unique<platform::HeadlessWindowSystem>();
        windows = system.get();
        platform::SetWindowSystem(std::move(system));
        config.applicationName = u"Vowmere - Orvenna";
        config.windowTitle = u"|T|Vowmere - Orvenna";
        config.clientWidth = 1024;
        config.clientHeight = 768;
        config.workingFolder = Utf8ToWide(gameDir.Path().string());
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
        SetArgs("");
    }
    void TearDown() override {
        platform::SetWindowSystem(nullptr);
        platform::SetClock(nullptr);
        platform::ResetMessages();
        platform::SetRefusedRemoteSessionForTest(false);
        unsetenv("XDG_DATA_HOME");
        SetArgs("");
        platform::SetWorkingDirectory(workingDir);
    }
    static void SetArgs(const std::string& args) {
        platform::SetCommandLine("vowmere " + args);
        ResetCommandLineArgs();
    }
    void WriteGameFile(const std::string& name, const std::string& text) {
        fs::create_directories((gameDir.Path() / name).parent_path());
        std::ofstream(gameDir.Path() / name) << text;
    }
    // Delivers every waiting message; true when WM_QUIT was among them.
    static bool Pump() {
        bool quit = false;
        platform::Message m;
        while (platform::PeekMessage(m, true)) {
            if (m.message == platform::WM_QUIT) {
                quit = true;
                continue;
            }
            platform::TranslateMessage(m);
            platform::DispatchMessage(m);
        }
        return quit;
    }
    // Steps until one update has run (the idle steps sleep 1 ms each).
    static bool StepToUpdate(EngineManager& engine) {
        for (int i = 0; i < 100; ++i) {
            engine.Step(true);
            if (engine.UpdatesThisStep() > 0) return true;
        }
        return false;
    }
    std::unique_ptr<XmlNode> LoadPrefs(EngineManager& engine) {
        return std::unique_ptr<XmlNode>(XmlFileStore::LoadFromFile(engine.GetStorageRoot(), u"Window.prefs", true));
    }
    void SavePrefs(EngineManager& engine, const char* xml) {
        XmlNode node;
        ASSERT_TRUE(node.Parse(xml, false));
        ASSERT_TRUE(XmlFileStore::SaveToFile(&node, engine.GetStorageRoot(), u"Window.prefs", true, true));
    }
    static void RemovePrefs(EngineManager& engine) {
        StorageRoot* storage = engine.GetStorageRoot();
        ASSERT_TRUE(storage->EnsureLocalDataFolder(true));
        fs::remove(WideToUtf8(storage->GetLocalDataFolder()) + "Window.prefs");
    }
    platform::Rect Outer(EngineManager& engine) {
        platform::Rect r;
        windows->GetWindowRect(engine.GetWindowHandle(), r);
        return r;
    }

    std::string workingDir;
    tolvtest::TempDir dataHome, gameDir;
    platform::ManualClock clock{1'000'000};
    platform::HeadlessWindowSystem* windows = nullptr;
    StartupConfig config;
    FakeGame game;
    FakeInput input;
};

TEST_F(GameWindowTest, StartUpOpensTheWindowOfTheApplicationsClass) {
    SetArgs("-windowed");
    config.backgroundColour = 0x00CC8844; // 0x00BBGGRR
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    const platform::WindowHandle window = engine.GetWindowHandle();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windows->FindWindow("Vowmere - Orvenna_Render"), window);
    EXPECT_EQ(platform::GetMainWindow(), window);
    EXPECT_TRUE(windows->IsWindowVisible(window));
    EXPECT_EQ(windows->GetWindowStyle(window), 0xCA0000u);
    EXPECT_TRUE(engine.IsWindowActive());
    ASSERT_NE(engine.GetRenderManager(), nullptr);
    EXPECT_TRUE(engine.GetRenderManager()->IsWindowed());
    EXPECT_EQ(engine.GetRenderManager()->GetBackgroundColor(), 0xFF4488CCu);
    platform::Rect client;
    windows->GetClientRect(window, client);
    EXPECT_EQ(client.Width(), 1024);
    EXPECT_EQ(client.Height(), 768);
    engine.SaveAndShutdown();
    EXPECT_FALSE(windows->IsWindow(window));
    EXPECT_EQ(platform::GetMainWindow(), 0u);
}

TEST_F(GameWindowTest, DisplayModeFollowsSwitchesKeysAndTheMonitor) {
    struct Case {
        const char* args;
        bool shift, ctrl;
        bool allowed;
        int monitorWidth, monitorHeight;
        bool full, forced;
    };
    const Case cases[] = {
        {"", false, false, true, 1920, 1080, true, false},           // the default setting
        {"-windowed", false, false, true, 1920, 1080, false, false},
        {"-window", true, true, true, 1920, 1080, false, false},     // switches beat the keys
        {"-fullscreen", true, false, true, 1920, 1080, false, false}, // Shift alone beats -fullscreen
        {"-fullscreen", false, false, true, 1920, 1080, true, false},
        {"-windowed", false, true, true, 1920, 1080, false, false},
        {"", true, true, true, 1920, 1080, true, false},
        {"", false, true, true, 1920, 1080, true, false},             // Ctrl alone changes nothing
        {"-windowed", false, false, true, kOuterWidth, 1080, true, true}, // exactly as wide: forced
        {"-windowed", false, false, true, kOuterWidth + 1, kOuterHeight + 1, false, false},
        {"-fullscreen", false, false, false, 1920, 1080, false, false}, // the configuration forbids it
        {"-windowed", false, false, false, 800, 600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + (c.shift ? " shift" : "") + (c.ctrl ? " ctrl" : "") + " " +
                     std::to_string(c.monitorWidth) + "x" + std::to_string(c.monitorHeight));
        auto system = std::make_unique<platform::HeadlessWindowSystem>();
        system->SetMonitorSize(c.monitorWidth, c.monitorHeight);
        system->SetKeyDown(platform::VK_SHIFT, c.shift);
        system->SetKeyDown(platform::VK_CONTROL, c.ctrl);
        windows = system.get();
        platform::SetWindowSystem(std::move(system));
        platform::ResetMessages();
        SetArgs(c.args);
        config.fullScreenAllowed = c.allowed;
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        EXPECT_EQ(engine.IsFullScreen(), c.full);
        EXPECT_EQ(engine.GetSetting(EngineManager::kFullscreen), c.full);
        EXPECT_EQ(engine.IsFullScreenForced(), c.forced);
        EXPECT_EQ(engine.GetRenderManager()->IsWindowed(), !c.full);
        const uint32_t style = windows->GetWindowStyle(engine.GetWindowHandle());
        EXPECT_EQ((style & platform::WS_POPUP) != 0, c.full);
        engine.Shutdown();
    }
}

TEST_F(GameWindowTest, CtrlWithTheLeftButtonIsARightClickAndTheCaptureFollowsTheButtons) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    engine.SetInputHandler(&input);
    Pump();
    const platform::WindowHandle w = engine.GetWindowHandle();
    RenderWindow& window = *engine.GetWindow();

    // Ctrl goes up before the button: the release is still a right release.
    platform::SendMessage(w, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON | platform::MK_CONTROL);
    EXPECT_EQ(windows->GetCapture(), w);
    platform::SendMessage(w, platform::WM_LBUTTONUP, 0);
    EXPECT_EQ(windows->GetCapture(), 0u);
    // Two buttons: the first release keeps the capture, the second frees it.
    platform::SendMessage(w, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON);
    platform::SendMessage(w, platform::WM_MBUTTONDOWN, platform::MK_LBUTTON | platform::MK_MBUTTON);
    EXPECT_EQ(window.CaptureCount(), 2);
    platform::SendMessage(w, platform::WM_LBUTTONUP, platform::MK_MBUTTON);
    EXPECT_EQ(windows->GetCapture(), w);
    platform::SendMessage(w, platform::WM_MBUTTONUP, 0);
    EXPECT_EQ(windows->GetCapture(), 0u);
    EXPECT_EQ(window.CaptureCount(), 0);
    // A release without a press does not go below zero.
    platform::SendMessage(w, platform::WM_RBUTTONUP, 0);
    EXPECT_EQ(window.CaptureCount(), 0);

    const std::vector<std::string> expected{"down 1 1", "up 1 0",  "down 0 1",  "down 2 17",
                                            "up 0 16",  "up 2 0",  "up 1 0"};
    EXPECT_EQ(input.events, expected);
    engine.Shutdown();
}

TEST_F(GameWindowTest, KeysCharactersAndMovesReachTheInputHandler) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    engine.SetInputHandler(&input);
    Pump();
    input.events.clear();
    windows->InputKey('A', true);
    windows->InputKey('A', false);
    windows->InputMouseMove(engine.GetWindowHandle(), 10, 20);
    Pump(); // the move asks for the leave notification
    windows->InputMouseLeave(engine.GetWindowHandle());
    Pump();
    const std::vector<std::string> expected{"key 65 0", "char 97 0", "keyup 65 0", "move 10 20", "hover", "left"};
    EXPECT_EQ(input.events, expected);

    // An inactive window in window mode does not follow the pointer.
    windows->InputActivate(engine.GetWindowHandle(), false);
    Pump();
    input.events.clear();
    windows->InputMouseMove(engine.GetWindowHandle(), 30, 40);
    Pump();
    EXPECT_TRUE(input.events.empty());
    engine.Shutdown();
}

TEST_F(GameWindowTest, ClosingAsksTheGameAndSavesThePositionOnlyInWindowMode) {
    struct Case {
        const char* args;
        bool quitResult, minimise;
        bool quits, saved;
    };
    const Case cases[] = {
        {"-windowed", true, false, true, true},
        {"-windowed", true, true, true, true}, // minimised: the restored rectangle
        {"-windowed", false, false, false, false},
        {"-fullscreen", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + (c.quitResult ? "" : " refused") + (c.minimise ? " minimised" : ""));
        platform::ResetMessages();
        SetArgs(c.args);
        game.quitResult = c.quitResult;
        game.quits = 0;
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        RemovePrefs(engine);
        Pump();
        const platform::WindowHandle w = engine.GetWindowHandle();
        windows->MoveWindow(w, 120, 64);
        if (c.minimise) windows->ShowWindow(w, platform::SW_MINIMIZE);
        Pump();
        platform::PostMessage(w, platform::WM_CLOSE);
        EXPECT_EQ(Pump(), c.quits);
        EXPECT_EQ(game.quits, 1);
        EXPECT_TRUE(windows->IsWindow(w)); // closed for good only by the shutdown
        const auto prefs = LoadPrefs(engine);
        ASSERT_EQ(prefs != nullptr, c.saved);
        if (prefs) {
            EXPECT_EQ(prefs->GetName(), u"Root");
            EXPECT_EQ(prefs->GetChildText(u"WindowX"), u"120");
            EXPECT_EQ(prefs->GetChildText(u"WindowY"), u"64");
        }
        engine.Shutdown();
    }
}

TEST_F(GameWindowTest, ANewWindowIsPlacedFromWindowPrefsOrCentred) {
    // Centred on the 1920 by 1080 monitor: halves of the sizes.
    const int cx = 960 - kOuterWidth / 2, cy = 540 - kOuterHeight / 2;
    struct Case {
        const char* prefs; // null: no file
        bool shift;
        int x, y;
    };
    const Case cases[] = {
        {nullptr, false, cx, cy},
        {"<Root><WindowX>300</WindowX><WindowY>-20</WindowY></Root>", false, 300, -20},
        {"<Root><WindowX>0x40</WindowX><WindowY>nonsense</WindowY></Root>", false, 64, 0},
        {"<Root><WindowX>300</WindowX></Root>", false, 300, 0},
        {"<Root><WindowX>300</WindowX><WindowY>200</WindowY></Root>", true, cx, cy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefs ? c.prefs : "no file");
        {
            EngineManager writer;
            ASSERT_TRUE(writer.Init(config, &game));
            RemovePrefs(writer);
            if (c.prefs) SavePrefs(writer, c.prefs);
            writer.Shutdown();
        }
        auto system = std::make_unique<platform::HeadlessWindowSystem>();
        system->SetKeyDown(platform::VK_SHIFT, c.shift);
        windows = system.get();
        platform::SetWindowSystem(std::move(system));
        platform::ResetMessages();
        SetArgs("-windowed");
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        const platform::Rect r = Outer(engine);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.Width(), kOuterWidth);
        EXPECT_EQ(r.Height(), kOuterHeight);
        EXPECT_EQ(engine.GetWindowLeft(), c.x);
        EXPECT_EQ(engine.GetWindowTop(), c.y);
        engine.Shutdown();
    }
}

TEST_F(GameWindowTest, CentringUsesThePrimaryMonitorOfAtLeast800By600) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    auto centred = [&](std::vector<platform::MonitorInfo> monitors, int& x, int& y) {
        windows->SetMonitors(std::move(monitors));
        x = y = -1;
        return engine.GetWindow()->CenterOnPrimaryMonitor(x, y);
    };
    auto monitor = [](int left, int w, int h, bool primary) {
        platform::MonitorInfo m;
        m.full = m.work = {left, 0, left + w, h};
        m.primary = primary;
        return m;
    };
    int x = 0, y = 0;
    // The primary monitor counts even when listed second; its origin is not added.
    ASSERT_TRUE(centred({monitor(-1280, 1280, 1024, false), monitor(0, 1600, 900, true)}, x, y));
    EXPECT_EQ(x, 800 - kOuterWidth / 2);
    EXPECT_EQ(y, 450 - kOuterHeight / 2);
    // A small primary monitor is dropped: the first one left is used.
    ASSERT_TRUE(centred({monitor(0, 640, 480, true), monitor(640, 1280, 1024, false)}, x, y));
    EXPECT_EQ(x, 640 - kOuterWidth / 2);
    // No monitor large enough: no centring.
    EXPECT_FALSE(centred({monitor(0, 799, 600, true)}, x, y));
    EXPECT_EQ(x, -1);
    engine.Shutdown();
}

TEST_F(GameWindowTest, AltEnterSwitchesAndComesBackToTheSamePlace) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    const platform::WindowHandle w = engine.GetWindowHandle();
    windows->MoveWindow(w, 200, 100);
    Pump();

    // Alt+Enter as the keyboard gives it: the system character becomes the key-menu command.
    windows->InputKey(platform::VK_MENU, true);
    windows->InputKey(platform::VK_RETURN, true);
    windows->InputKey(platform::VK_RETURN, false);
    windows->InputKey(platform::VK_MENU, false);
    Pump();
    EXPECT_TRUE(engine.IsFullScreen());
    EXPECT_FALSE(engine.GetRenderManager()->IsWindowed());
    EXPECT_NE(windows->GetWindowStyle(w) & platform::WS_POPUP, 0u);
    EXPECT_EQ(windows->GetWindowStyle(w) & 0xCA0000u, 0u);

    platform::SendMessage(w, platform::WM_SYSCOMMAND, platform::SC_KEYMENU, platform::VK_RETURN);
    Pump();
    EXPECT_FALSE(engine.IsFullScreen());
    EXPECT_TRUE(engine.GetRenderManager()->IsWindowed());
    EXPECT_EQ(windows->GetWindowStyle(w), 0xCA0000u);
    const platform::Rect r = Outer(engine);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100);
    platform::Rect client;
    windows->GetClientRect(w, client);
    EXPECT_EQ(client.Width(), 1024);
    EXPECT_EQ(client.Height(), 768);

    // Another key-menu command is left to the default processing.
    platform::SendMessage(w, platform::WM_SYSCOMMAND, platform::SC_KEYMENU, 'f');
    EXPECT_FALSE(engine.IsFullScreen());
    engine.Shutdown();
}

TEST_F(GameWindowTest, AltEnterDoesNothingWhileFullScreenIsForced) {
    windows->SetMonitorSize(kOuterWidth, kOuterHeight);
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    ASSERT_TRUE(engine.IsFullScreenForced());
    platform::SendMessage(engine.GetWindowHandle(), platform::WM_SYSCOMMAND, platform::SC_KEYMENU, 13);
    EXPECT_TRUE(engine.IsFullScreen());
    EXPECT_FALSE(engine.GetRenderManager()->IsWindowed());
    engine.Shutdown();
}

TEST_F(GameWindowTest, DeactivationPausesAndReleasesHeldButtonsActivationResumesOnce) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    engine.SetInputHandler(&input);
    Pump(); // the activation of start-up: the window was active already
    EXPECT_EQ(game.resumes, 0);
    const platform::WindowHandle w = engine.GetWindowHandle();

    platform::SendMessage(w, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON);
    input.held[0] = input.held[2] = true;
    input.events.clear();
    const platform::Rect clip{0, 0, 100, 100};
    windows->ClipCursor(&clip);
    windows->InputActivate(w, false);
    Pump();
    EXPECT_FALSE(engine.IsWindowActive());
    EXPECT_EQ(game.pauses, 1);
    EXPECT_EQ(windows->GetCapture(), 0u);
    EXPECT_EQ(engine.GetWindow()->CaptureCount(), 0);
    platform::Rect out;
    EXPECT_FALSE(windows->GetClipCursor(out));
    EXPECT_EQ(input.events, (std::vector<std::string>{"up 0 0", "up 2 0"}));

    // Deactivating again does nothing more.
    engine.OnDeactivate();
    EXPECT_EQ(game.pauses, 1);

    input.events.clear();
    windows->SetCursorPos(50, 60);
    windows->InputActivate(w, true);
    Pump();
    EXPECT_TRUE(engine.IsWindowActive());
    EXPECT_EQ(game.resumes, 1);
    platform::Point expected{50, 60};
    windows->ScreenToClient(w, expected);
    ASSERT_FALSE(input.events.empty());
    EXPECT_EQ(input.events.front(), "move " + std::to_string(expected.x) + " " + std::to_string(expected.y));
    engine.OnActivate();
    EXPECT_EQ(game.resumes, 1);

    // Minimising deactivates, restoring activates.
    windows->ShowWindow(w, platform::SW_MINIMIZE);
    Pump();
    EXPECT_EQ(game.pauses, 2);
    EXPECT_FALSE(engine.GetWindow()->IsApplicationActive());
    windows->ShowWindow(w, platform::SW_RESTORE);
    Pump();
    EXPECT_EQ(game.resumes, 2);
    EXPECT_TRUE(engine.GetWindow()->IsApplicationActive());
    engine.Shutdown();
}

TEST_F(GameWindowTest, ActivationInARemoteSessionShowsTheMessageAndEndsWithZero) {
    // The forked child runs the activation; a re-run child would find the single-instance lock taken.
    GTEST_FLAG_SET(death_test_style, "fast");
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    EXPECT_EXIT(
        {
            platform::SetRefusedRemoteSessionForTest(true);
            engine.OnActivate();
        },
        ::testing::ExitedWithCode(0), "terminal services session");
    engine.Shutdown();
}

TEST_F(GameWindowTest, ALockedSessionSleepsUntilTheUnlock) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    ASSERT_TRUE(StepToUpdate(engine));
    windows->InputSessionLock(true);
    Pump();
    EXPECT_TRUE(engine.IsSessionLocked());
    const int updates = game.updates;
    const int64_t before = clock.Counter();
    for (int i = 0; i < 5; ++i) engine.Step(true);
    EXPECT_EQ(game.updates, updates);
    EXPECT_EQ(clock.Counter() - before, 5 * 200'000);
    windows->InputSessionLock(false);
    Pump();
    EXPECT_FALSE(engine.IsSessionLocked());
    EXPECT_TRUE(StepToUpdate(engine));
    engine.Shutdown();
}

TEST_F(GameWindowTest, AMinimisedWindowMutesAndRunsNoUpdate) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    ASSERT_NE(engine.GetAudio(), nullptr);
    windows->ShowWindow(engine.GetWindowHandle(), platform::SW_MINIMIZE);
    Pump();
    const int updates = game.updates;
    const int64_t before = clock.Counter();
    for (int i = 0; i < 40; ++i) engine.Step(true);
    EXPECT_EQ(game.updates, updates);
    EXPECT_EQ(clock.Counter() - before, 40 * 1000);
    EXPECT_TRUE(engine.GetAudio()->IsMuted());
    windows->ShowWindow(engine.GetWindowHandle(), platform::SW_RESTORE);
    Pump();
    EXPECT_TRUE(StepToUpdate(engine));
    EXPECT_FALSE(engine.GetAudio()->IsMuted());
    engine.Shutdown();
}

TEST_F(GameWindowTest, AnInactiveWindowPausesOnlyWithPauseOnLostFocus) {
    for (const bool pauseOnLostFocus : {false, true}) {
        SCOPED_TRACE(pauseOnLostFocus);
        // The element counts by its presence, whatever it holds.
        WriteGameFile("input/engine.xml",
                      pauseOnLostFocus ? "<Engine><PauseOnLostFocus>0</PauseOnLostFocus></Engine>" : "<Engine/>");
        platform::ResetMessages();
        SetArgs("-windowed");
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        Pump();
        windows->InputActivate(engine.GetWindowHandle(), false);
        Pump();
        ASSERT_FALSE(engine.IsWindowActive());
        const int updates = game.updates;
        for (int i = 0; i < 40; ++i) engine.Step(true);
        EXPECT_EQ(game.updates > updates, !pauseOnLostFocus);
        EXPECT_EQ(engine.GetAudio()->IsMuted(), pauseOnLostFocus);
        engine.Shutdown();
    }
}

TEST_F(GameWindowTest, AResizedClientAreaIsSetBackAfterTheNextFrameInWindowModeOnly) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    const platform::WindowHandle w = engine.GetWindowHandle();
    windows->SetClientSize(w, 800, 600);
    Pump();
    const uint32_t frames = engine.GetRenderManager()->GetFrameCounter();
    ASSERT_TRUE(StepToUpdate(engine));
    EXPECT_EQ(engine.GetRenderManager()->GetFrameCounter(), frames + 1);
    platform::Rect client;
    windows->GetClientRect(w, client);
    EXPECT_EQ(client.Width(), 1024);
    EXPECT_EQ(client.Height(), 768);
    engine.Shutdown();
}

TEST_F(GameWindowTest, QuitPostsACloseThatTheGameMayRefuse) {
    SetArgs("-windowed");
    game.quitResult = false;
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    engine.Quit();
    EXPECT_FALSE(Pump());
    EXPECT_EQ(game.quits, 1);
    game.quitResult = true;
    engine.Quit();
    EXPECT_TRUE(Pump());
    engine.Shutdown();
}

TEST_F(GameWindowTest, PaintRepresentsTheLastFrameOnlyWhileTheDeviceIsReadyAndShown) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    ASSERT_TRUE(StepToUpdate(engine));
    const platform::WindowHandle w = engine.GetWindowHandle();
    unsigned presents = windows->PresentCount();
    platform::SendMessage(w, platform::WM_PAINT);
    EXPECT_EQ(windows->PresentCount(), presents + 1);

    engine.GetRenderManager()->SetDeviceState(kDeviceStateLost);
    platform::SendMessage(w, platform::WM_PAINT);
    EXPECT_EQ(windows->PresentCount(), presents + 1);
    engine.GetRenderManager()->SetDeviceState(kDeviceStateReady);

    windows->ShowWindow(w, platform::SW_MINIMIZE);
    Pump();
    presents = windows->PresentCount();
    platform::SendMessage(w, platform::WM_PAINT);
    EXPECT_EQ(windows->PresentCount(), presents);
    engine.Shutdown();
}

TEST_F(GameWindowTest, ADesktopDepthChangeUnderAWindowedDeviceAsksForANewDevice) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    RenderManager& render = *engine.GetRenderManager();
    ASSERT_NE(render.GetPresentParameters().backBufferFormat, platform::PixelFormat::R5G6B5);
    const platform::WindowHandle w = engine.GetWindowHandle();
    platform::SendMessage(w, platform::WM_DISPLAYCHANGE, 32);
    EXPECT_EQ(render.GetDeviceState(), kDeviceStateReady);
    platform::SendMessage(w, platform::WM_DISPLAYCHANGE, 16);
    EXPECT_EQ(render.GetDeviceState(), kDeviceStateRecreate);
    // The next step makes the new device before anything else; then the game goes on.
    const int updates = game.updates;
    clock.Advance(20'000);
    engine.Step(true);
    EXPECT_EQ(engine.GetRenderManager()->GetDeviceState(), kDeviceStateReady);
    EXPECT_TRUE(StepToUpdate(engine));
    EXPECT_EQ(game.updates, updates + 1);
    engine.Shutdown();
}

TEST_F(GameWindowTest, OutOfVideoMemoryGetsBoundedTriesThenTheMessageAndTheQuit) {
    SetArgs("-windowed");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    ASSERT_TRUE(StepToUpdate(engine));
    // Video memory runs out again after every recovery: each recovered try
    // runs one update, then the game stops updating, tells and quits.
    const int updates = game.updates;
    platform::ClearRecordedMessageBoxes();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i) {
        engine.GetRenderManager()->SetDeviceState(kDeviceStateOutOfVideoMemory);
        clock.Advance(20'000);
        engine.Step(true);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.updates, updates + 10);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8ToWide(boxes[0].text), LoadResourceString(IDS_NO_VIDEO_MEMORY));
    bool quit = false;
    for (platform::Message msg; platform::PeekMessage(msg, true);) quit = quit || msg.message == platform::WM_QUIT;
    EXPECT_TRUE(quit);
    platform::ClearRecordedMessageBoxes();
    engine.Shutdown();
}

TEST_F(GameWindowTest, LosingFocusInWideFullScreenLosesTheDeviceAndActivationBringsItBack) {
    SetArgs("-fullscreen");
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    Pump();
    RenderManager& render = *engine.GetRenderManager();
    ASSERT_TRUE(render.GetWidescreen());
    ASSERT_FALSE(render.IsWindowed());
    windows->InputActivate(engine.GetWindowHandle(), false);
    Pump();
    EXPECT_EQ(render.GetDeviceState(), kDeviceStateLost);
    EXPECT_EQ(game.pauses, 1);
    windows->InputActivate(engine.GetWindowHandle(), true);
    Pump();
    EXPECT_TRUE(render.IsReady());
    EXPECT_EQ(game.resumes, 1);
    engine.Shutdown();
}

} // namespace
