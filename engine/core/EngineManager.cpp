#include "engine/core/EngineManager.h"

#include "engine/core/CommandLine.h"
#include "engine/core/FrameTimer.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/RuntimeHandlers.h"
#include "engine/core/StringUtil.h"
#include "engine/core/console/Console.h"
#include "engine/core/crash/ClientLibrary.h"
#include "engine/core/crash/CrashHandler.h"
#include "engine/core/files/FSCompressedSource.h"
#include "engine/core/files/FSLooseFiles.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/log/Logger.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/packages/WidescreenBars.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/strings/StringTable.h"
#include "engine/core/time/EventScheduler.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/RenderManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/core/window/RenderInstanceCanvas.h"
#include "engine/core/window/RenderWindow.h"
#include "platform/window/WindowSystem.h"
#include "engine/render/texcache/TextureCache.h"
#include "engine/render/textures/Jpeg2000Decoder.h"
#include "engine/render/text/TextRenderer.h"
#include "engine/render/textures/ResourceTextureD3D.h"
#include "engine/scene/effects/EffectsManager.h"
#include "engine/scene/effects/ParticleImageSource.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/ui/input/UserInterface.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/window/SingleInstance.h"
#include "platform/window/WindowSystem.h"

namespace TolvEngine {

namespace {
// Run before the crash message so that the player's mouse is free to answer it;
// only once there is a window, since a crash must not open a window system.
void ReleaseCursorClip() {
    if (platform::GetMainWindow()) platform::GetWindowSystem().ClipCursor(nullptr);
}
} // namespace

EngineManager::EngineManager() { s_instance = this; }

EngineManager::~EngineManager() {
    if (s_instance == this) s_instance = nullptr;
}

bool EngineManager::Init(const StartupConfig& config, ITolvGame* game) {
    // Steps 1-2: the console queue lock is a member; the program's path.
    m_programPath = FromSystemPath(platform::GetModulePath());
    m_config = config;

    // Step 3: the frame lock is held for the whole start-up.
    std::unique_lock frame(m_frameLock);

    // Step 4: the working directory.
    const auto namePart = GetFileNamePart(m_programPath);
    m_programFolder = namePart ? m_programPath.substr(0, *namePart) : m_programPath;
    const WString& workingFolder = m_config.workingFolder.empty() ? m_programFolder : m_config.workingFolder;
    if (!workingFolder.empty()) platform::SetWorkingDirectory(ToSystemPath(workingFolder));

    // Step 5: the logger, every channel on.
    m_logger = std::make_unique<Logger>();

    // Step 6: remote sessions are refused; nothing but the logger was built.
    if (platform::IsRefusedRemoteSession() && GetWindowsVersionClass() > 1) {
        m_logger.reset();
        ShowResourceMessage(IDS_TERMINAL_SESSION, IDS_CAPTION_CRITICAL);
        return false;
    }

    // Step 8: run-time handlers.
    InstallRuntimeHandlers();

    // Step 9.
    m_game = game;

    // Step 10: the optional client library takes crashes over; without it the
    // engine's own handler shows the critical-error message.
    m_clientLibraryActive = StartClientLibrary(MakeClientStartRecord(GetBuildNumber(GetBuildVersion())));
    if (!m_clientLibraryActive) {
        SetPreCrashHook(ReleaseCursorClip);
        SetCrashTexts(LoadResourceString(IDS_CRASH), LoadResourceString(IDS_CAPTION_CRITICAL));
        InstallUnhandledExceptionHandler();
    }

    // Step 11: the XML document cache.
    m_xmlCache = std::make_unique<XmlDocumentCache>();

    // Step 12: the file manager with the packed data and the loose "input" folder;
    // a source that cannot be opened is simply not used.
    m_fileManager = std::make_unique<FileManager>();
    m_fileManager->AddSource(std::make_unique<FSCompressedSource>(u"data.dat", u"System"));
    m_fileManager->AddSource(std::make_unique<FSLooseFiles>(u"input\\", u"System"));

    // Steps 13-14: the string table; the translation tables it holds stay
    // empty until the game loads them. A malformed entry only ends the table.
    m_stringTable = std::make_unique<StringTable>();
    if (!StringTable::Load(m_stringTable->Strings()))
        Log(kLogXml, "StringTable.xml: read up to its first malformed entry");

    // Step 15.
    m_applicationName = ResolveText(m_config.applicationName);

    // Step 16: one running copy; a second start brings the first to the front.
    m_singleInstance = std::make_unique<platform::SingleInstanceLock>();
    const std::string instanceName = WideToUtf8(u"Tolvar_" + m_applicationName + u"_Singleton");
    switch (m_singleInstance->Acquire(instanceName)) {
    case platform::SingleInstanceLock::Result::Acquired:
        break;
    case platform::SingleInstanceLock::Result::AlreadyRunning:
        platform::SingleInstanceLock::RequestFront(instanceName, WideToUtf8(m_applicationName + u"_Render"));
        Shutdown();
        return false;
    case platform::SingleInstanceLock::Result::Failed:
        Shutdown();
        return false;
    }

    // Step 17: "engine.xml".
    ReadEngineConfig();

    // Steps 18-19: the per-user folders (found on first use) and the settings.
    m_storageRoot = std::make_unique<StorageRoot>();
    if (m_storageRoot->EnsureLocalDataFolder(true))
        SetLogFile(ToSystemPath(m_storageRoot->GetLocalDataFolder() + kLogFileName));
    LoadSettings();

    // Step 20: window or full screen, from the switches and the keys held.
    ChooseDisplayMode();

    // Step 21: the script manager.
    m_luaMgr = std::make_unique<LuaMgr2>();
    if (!m_luaMgr->Init()) {
        Shutdown();
        return false;
    }

    // Step 22: the user interface with the scene root, the console and the
    // definition library; the window hands it the mouse and the keys. Log
    // lines also become the console's output lines.
    m_userInterface = std::make_unique<UserInterface>(this, m_config.rootInstanceClass);
    if (!m_userInterface->Init()) {
        Shutdown();
        return false;
    }
    m_inputHandler = m_userInterface.get();
    m_uiLink = m_userInterface.get();
    Console* console = m_userInterface->GetConsole();
    m_logger->SetLineSink([console](const WString& line) { console->Print(line); });

    // Step 23: the console commands of the script manager and the logger.
    m_luaMgr->RegisterConsoleCommands(*console);
    m_logger->RegisterConsoleCommands(*console);

    // Step 24: the logical screen size.
    m_userInterface->SetLogicalScreenSize(m_config.clientWidth, m_config.clientHeight);

    // Step 25: the screen manager with its "_dialogs" movie under the root.
    m_screenMgr = std::make_unique<_ScreenMgr>(m_userInterface->GetRoot());

    // Steps 26-32: the window class and the window.
    if (!CreateGameWindow()) {
        Shutdown();
        return false;
    }

    // Step 33: the frame timer.
    m_frameTimer = std::make_unique<FrameTimer>();
    m_frameTimer->Init();
    if (XmlNode* engineXml = m_xmlCache->Get(u"engine.xml")) {
        if (XmlNode* n = engineXml->FindChild(u"SlowThresholdFPS")) m_frameTimer->SetSlowThreshold(ParseUInt(n->GetText()));
        if (XmlNode* n = engineXml->FindChild(u"SlowAlertSeconds")) m_frameTimer->SetSlowAlert(ParseUInt(n->GetText()));
    }

    // Step 34: the resource manager and its shared key buffer.
    m_resourceManager = std::make_unique<ResourceManager>();
    ReserveScratchKey(50);
    Jpeg2000Startup();
    m_textureCache = std::make_unique<TextureCache>(m_storageRoot.get());
    SetTextureCache(m_textureCache.get());

    // Step 35: a configuration that forbids full screen always gets a window.
    if (!m_config.fullScreenAllowed) {
        m_fullScreenForced = false;
        m_settings[kFullscreen] = false;
        m_fullScreen = false;
    }

    // Step 36: the render manager and its device; it has shown the message on failure.
    if (!CreateRenderManager()) {
        Shutdown();
        return false;
    }

    // Instances draw on canvases of the render manager (the console's overlays too).
    m_userInterface->GetRegistry().SetCanvasFactory(&RenderInstanceCanvas::Make);

    // Step 37: the widescreen side bars.
    CreateWidescreenBars();

    // Step 38.
    ShowGameWindow();

    // Step 39: the sound service; it fails only when not even silent output works.
    m_audio = std::make_unique<Audio>(m_resourceManager.get());
    m_audio->SetEnabled(m_settings[kAudioEnabled]);
    if (!m_audio->Init(int(m_audioChannelCount))) {
        Shutdown();
        return false;
    }
    m_audio->RegisterConsoleCommands([this, console](const WString& name, int parameterCount) {
        console->RegisterFunction(name, parameterCount, m_audio.get());
    });
    m_audio->SetConsoleOutput([console](const WString& line) { console->Print(line); });

    // Step 40: the timer list, the clocks, the event scheduler, the particle templates.
    m_frameTimers = std::make_unique<FrameTimers>();
    m_timeManager = std::make_unique<TimeManager>();
    m_eventScheduler = std::make_unique<EventScheduler>();
    m_effectsManager = std::make_unique<EffectsManager>();
    m_particleLibrary = std::make_unique<ParticleEffectLibrary>();
    // Effect files name image definitions of the user interface's library.
    m_particleLibrary->SetImageResolver([this](const WString& name, ParticleImage& out) {
        DefinitionLibrary* library = m_userInterface ? m_userInterface->GetDefinitionLibrary() : nullptr;
        return library && ParticleImageFromDefinition(*library, name, out);
    });

    // Step 41: the splash screens, unless switched off.
    bool closedInSplash = false;
    if (!HasSwitch(u"-nosplash") || HasSwitch(u"-splash")) {
        m_inSplash = true;
        closedInSplash = RunSplashScreens();
        m_inSplash = false;
    }

    // Step 42: the game.
    if (!closedInSplash && (!m_game || !m_game->StartGame())) {
        Shutdown();
        return false;
    }

    // Step 43.
    m_initialised = true;
    frame.unlock();
    ReportDisplayOptions();
    // Step 44.
    if (closedInSplash) {
        Shutdown();
        return false;
    }
    return true;
}

void EngineManager::ReportDisplayOptions() {
    const bool softwareMode = m_renderManager && m_renderManager->GetSoftwareMode();
    const bool forcedSoftware = m_renderManager && m_renderManager->GetForcedSoftware();
    const bool sixteenBit =
        m_renderManager && m_renderManager->GetPresentParameters().backBufferFormat == platform::PixelFormat::R5G6B5;
    auto flag = [](bool on) { return WString(on ? u"1" : u"0"); };
    const std::vector<WString> names{u"FullScreen", u"Widescreen", u"SoftwareMode", u"ForcedSoftware", u"16Bit"};
    const std::vector<WString> values{flag(m_fullScreen), flag(m_widescreen), flag(softwareMode),
                                      flag(forcedSoftware), flag(sixteenBit)};
    if (m_game) m_game->OnEvent(names, values);
    ReportOptionsToClient(names.data(), values.data(), uint32_t(names.size()),
                          m_frameTimer ? m_frameTimer->EngineSeconds() : 0.0);
}

void EngineManager::ReadEngineConfig() {
    XmlNode* root = m_xmlCache->Get(u"engine.xml");
    if (!root) return; // the defaults stay
    // The element's presence switches the pause on, whatever it holds.
    m_pauseOnLostFocus = root->FindChild(u"PauseOnLostFocus") != nullptr;
    m_useSystemCursor = root->FindChild(u"HasCustomCursor") == nullptr;
    if (XmlNode* n = root->FindChild(u"AudioChannelCount")) m_audioChannelCount = ParseUInt(n->GetText());
}

void EngineManager::Run() {
    platform::Message msg;
    for (;;) {
        if (platform::PeekMessage(msg, false)) {
            if (!platform::GetMessage(msg)) break;
            platform::TranslateMessage(msg);
            platform::DispatchMessage(msg);
        } else {
            Step(true);
        }
    }
}

void EngineManager::Step(bool render) {
    std::unique_lock frame(m_frameLock);
    platform::IClock& clock = platform::Clock();

    if (m_sessionLocked) {
        frame.unlock();
        clock.Sleep(200);
        return;
    }

    // A device that is not ready is brought back before anything runs.
    if (m_renderManager && !m_renderManager->IsReady()) m_renderManager->RenderFrame();

    // Minimised, or inactive while the game pauses on lost focus: silent and idle.
    const platform::WindowHandle window = GetWindowHandle();
    if ((window && platform::GetWindowSystem().IsIconic(window)) || (m_pauseOnLostFocus && !m_windowActive)) {
        if (m_audio) m_audio->SetMuted(true);
        frame.unlock();
        clock.Sleep(1);
        return;
    }
    if (m_audio) m_audio->SetMuted(false);

    m_frameTimer->Poll();
    RunConsoleQueue();

    m_updatesThisStep = 0;
    // Every state of a device in trouble (lost, out of memory, to be recreated) has this bit.
    constexpr uint32_t kDeviceTroubleBit = 0x100;
    const auto deviceInTrouble = [this] {
        return m_renderManager && (m_renderManager->GetDeviceState() & kDeviceTroubleBit) != 0;
    };
    while (m_frameTimer->IsUpdateDue() && !deviceInTrouble() && m_updatesThisStep < 1) {
        ++m_updatesThisStep;
        m_frameTimers->Update();
        m_timeManager->UpdateRealTime();
        m_timeManager->AdvanceClock(kSystemTime);
        m_eventScheduler->RunClock(kSystemTime);
        // The whole scene tree advances by clock 0's step.
        if (m_userInterface) {
            if (Instance_Movie* root = m_userInterface->GetRoot())
                root->Update(m_timeManager->GetStepSeconds(kSystemTime));
            m_userInterface->UpdateStandingEffect();
        }
        if (render) {
            m_timeManager->AdvanceClock(kGameTime);
            m_eventScheduler->RunClock(kGameTime);
            if (m_game) m_game->Update();
            if (m_screenMgr) m_screenMgr->Update();
        }
        if (m_audio) m_audio->Update();
        m_frameTimer->Poll();
    }

    if (m_updatesThisStep > 0) {
        m_frameTimer->EndFrame();
        WidescreenBarsToFront();
        const uint32_t presented = m_renderManager ? m_renderManager->GetFrameCounter() : 0;
        if (m_renderManager) m_renderManager->RenderFrame();
        if (!m_renderManager || m_renderManager->GetFrameCounter() != presented) platform::FramePresented();
        frame.unlock();
        WidescreenBarsToFront();
        RestoreClientSize();
        return;
    }
    frame.unlock();
    clock.Sleep(1);
}

void EngineManager::RunConsoleQueue() {
    // The lines are taken under the lock and run outside it, so a command
    // that queues another line (for the next step) cannot deadlock.
    std::vector<WString> lines;
    {
        std::lock_guard lock(m_consoleQueueLock);
        lines.swap(m_consoleQueue);
    }
    Console* console = GetConsole();
    if (!console) return;
    for (const WString& line : lines) console->Execute(line);
}

void EngineManager::QueueConsoleCommand(const WString& line) {
    std::lock_guard lock(m_consoleQueueLock);
    m_consoleQueue.push_back(line);
}

namespace {
const WString kSettingsFile = u"System.prefs";
const WString kDefaultSettingsFile = u"DefaultSystemPreferences.xml";
} // namespace

void EngineManager::LoadSettings() {
    if (std::unique_ptr<XmlNode> prefs{XmlFileStore::LoadFromFile(m_storageRoot.get(), kSettingsFile, true)}) {
        if (!ReadSettings(prefs.get(), m_settings)) {
            Log(kLogFs, "%ls: refused as settings (version or a setting missing); deleted, the defaults apply",
                kSettingsFile.c_str());
            m_storageRoot->DeleteLocalDataFile(kSettingsFile);
            m_settings = kDefaultSettings;
        }
        return;
    }
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* defaults = cache ? cache->Get(kDefaultSettingsFile) : nullptr;
    if (defaults && !ReadSettings(defaults, m_settings)) {
        Log(kLogFs, "%ls: refused as settings (version or a setting missing); the defaults apply",
            kDefaultSettingsFile.c_str());
        m_settings = kDefaultSettings;
    }
}

void EngineManager::SaveAndShutdown() {
    std::unique_lock frame(m_frameLock);
    // The settings of the running devices.
    std::array<bool, kSettingCount> settings = m_settings;
    settings[kAutoDetectSoftware] = false;
    if (m_audio) settings[kAudioEnabled] = m_audio->IsEnabled();
    if (m_renderManager) {
        settings[kFullscreen] = !m_renderManager->IsWindowed();
        settings[kWidescreen] = m_renderManager->GetWidescreen();
        settings[kSoftwareDevice] = m_renderManager->GetSoftwareMode();
    }
    if (m_storageRoot) {
        const std::unique_ptr<XmlNode> node{WriteSettings(settings)};
        XmlFileStore::SaveToFile(node.get(), m_storageRoot.get(), kSettingsFile, true, true);
    }
    ReportDisplayOptions();
    if (m_game) m_game->Shutdown();
    Shutdown();
}

void EngineManager::Shutdown() {
    std::unique_lock frame(m_frameLock);
    // The translation tables go with the string table that holds them.
    if (m_stringTable) {
        m_stringTable->TranslationsWithSource().clear();
        m_stringTable->Translations().clear();
    }
    m_stringTable.reset();
    // The user interface with the scene tree and the console, before the
    // handlers the console calls and the script state the tree's tables live in.
    if (m_logger) m_logger->SetLineSink(nullptr);
    if (m_audio) m_audio->SetConsoleOutput(nullptr);
    m_inputHandler = nullptr;
    m_uiLink = nullptr;
    m_leftBar = m_rightBar = InstanceHandle();
    if (m_renderManager) m_renderManager->Hooks().renderScene = nullptr;
    m_userInterface.reset();
    m_screenMgr.reset();
    m_luaMgr.reset();
    m_effectsManager.reset();
    m_particleLibrary.reset();
    m_frameTimer.reset();
    m_frameTimers.reset();
    m_audio.reset();
    // The fonts hold texture resources: they go before the resource manager.
    if (m_renderManager) m_renderManager->SetGlyphCacheOwner(nullptr);
    m_textRenderer.reset();
    if (m_resourceManager) m_resourceManager->Shutdown();
    m_resourceManager.reset();
    Jpeg2000Shutdown();
    SetTextureCache(nullptr);
    m_textureCache.reset();
    m_renderManager.reset();
    m_xmlCache.reset();
    m_fileManager.reset();
    SetLogFile(std::string());
    m_storageRoot.reset();
    m_eventScheduler.reset();
    m_timeManager.reset();
    HideGameWindow();
    ReportShutdownToClient(u"ui");
    ReleaseGameWindow();
    m_game = nullptr;
    m_logger.reset();
    m_singleInstance.reset();
    m_initialised = false;
}

Console* EngineManager::GetConsole() const { return m_userInterface ? m_userInterface->GetConsole() : nullptr; }

void EngineManager::Quit() {
    const platform::WindowHandle window = GetWindowHandle();
    if (window) platform::PostMessage(window, platform::WM_CLOSE);
}

} // namespace TolvEngine
