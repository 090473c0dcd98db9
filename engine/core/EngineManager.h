#pragma once
// The application object: owns one object of every engine service, brings
// them up in a fixed order (Init), runs the frame loop (Run, Step) and
// releases them (Shutdown).
#include "engine/core/StartupConfig.h"
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class SingleInstanceLock;
}

namespace TolvEngine {

class ITolvGame;
class FrameTimer;
class FrameTimers;
class TimeManager;
class EventScheduler;
class ResourceManager;
class Logger;
class XmlDocumentCache;
class FileManager;
class LuaMgr2;
class TextRenderer;
class TextureCache;
class Console;
class StorageRoot;
class StringTable;
class XmlNode;
class Audio;
class RenderManager;
class RenderWindow;
class IWindowInputHandler;
class EffectsManager;
class ParticleEffectLibrary;
class IUserInterfaceLink;
class UserInterface;
class _ScreenMgr;

class EngineManager {
public:
    // The five settings of "System.prefs", in file order.
    enum Setting { kFullscreen, kWidescreen, kAudioEnabled, kSoftwareDevice, kAutoDetectSoftware, kSettingCount };

    EngineManager();
    ~EngineManager();
    EngineManager(const EngineManager&) = delete;
    EngineManager& operator=(const EngineManager&) = delete;

    static EngineManager* GetInstance() { return s_instance; }

    // False means start-up ended and what was built is released.
    bool Init(const StartupConfig& config, ITolvGame* game);
    // The main loop, until WM_QUIT.
    void Run();
    // One pass of the engine; at most one update and one render.
    void Step(bool render);
    void SaveAndShutdown();
    void Shutdown();
    // The display options, to the game and to the optional client library.
    void ReportDisplayOptions();
    // Asks the window to close (console "exit", the game's quit buttons).
    void Quit();

    const WString& GetApplicationName() const { return m_applicationName; }
    const WString& GetConfiguredApplicationName() const { return m_config.applicationName; }
    const StartupConfig& GetConfig() const { return m_config; }
    const WString& GetProgramPath() const { return m_programPath; }
    const WString& GetProgramFolder() const { return m_programFolder; }
    ITolvGame* GetGame() const { return m_game; }
    FrameTimer* GetFrameTimer() const { return m_frameTimer.get(); }
    FrameTimers* GetFrameTimers() const { return m_frameTimers.get(); }
    TimeManager* GetTimeManager() const { return m_timeManager.get(); }
    EventScheduler* GetEventScheduler() const { return m_eventScheduler.get(); }
    ResourceManager* GetResourceManager() const { return m_resourceManager.get(); }
    Audio* GetAudio() const { return m_audio.get(); }
    RenderManager* GetRenderManager() const { return m_renderManager.get(); }
    RenderWindow* GetWindow() const { return m_window.get(); }
    platform::WindowHandle GetWindowHandle() const;
    // Mouse and keys of the window go here (the input dispatcher registers itself).
    IWindowInputHandler* GetInputHandler() const { return m_inputHandler; }
    void SetInputHandler(IWindowInputHandler* handler) { m_inputHandler = handler; }
    StorageRoot* GetStorageRoot() const { return m_storageRoot.get(); }
    StringTable* GetStringTable() const { return m_stringTable.get(); }
    // The input dispatcher and owner of the scene tree.
    UserInterface* GetUserInterface() const { return m_userInterface.get(); }
    _ScreenMgr* GetScreenMgr() const { return m_screenMgr.get(); }
    // The user interface's console; null before it exists.
    Console* GetConsole() const;

    bool IsInitialised() const { return m_initialised; }
    bool IsInSplash() const { return m_inSplash; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsWidescreen() const { return m_widescreen; }
    bool IsFullScreenForced() const { return m_fullScreenForced; }
    bool IsWindowActive() const { return m_windowActive; }
    bool IsSessionLocked() const { return m_sessionLocked; }
    void SetSessionLocked(bool locked) { m_sessionLocked = locked; }
    // The device's own mode: what "Window.prefs" and "System.prefs" follow.
    bool IsDeviceWindowed() const;
    // The user interface's logical screen size (the configuration's client size).
    int GetLogicalScreenWidth() const { return m_config.clientWidth; }
    int GetLogicalScreenHeight() const { return m_config.clientHeight; }
    // The remembered window-mode position (outer top-left corner).
    int GetWindowLeft() const { return m_windowLeft; }
    int GetWindowTop() const { return m_windowTop; }

    // Window activation and deactivation (the window's messages call them).
    void OnActivate();
    void OnDeactivate();
    // Switches between window and full screen (Alt+Enter, the options).
    void SetFullScreen(bool full);
    bool GetSetting(Setting s) const { return m_settings[s]; }
    void SetSetting(Setting s, bool value) { m_settings[s] = value; }
    uint32_t GetAudioChannelCount() const { return m_audioChannelCount; }
    bool PausesOnLostFocus() const { return m_pauseOnLostFocus; }
    bool UsesSystemCursor() const { return m_useSystemCursor; }
    uint32_t UpdatesThisStep() const { return m_updatesThisStep; }
    bool IsClientLibraryActive() const { return m_clientLibraryActive; }

    // The scene root and definition library of the user interface (not owned;
    // null for none): start-up links the user interface it creates.
    void SetUserInterfaceLink(IUserInterfaceLink* link) { m_uiLink = link; }
    IUserInterfaceLink* GetUserInterfaceLink() const { return m_uiLink; }

    // Adds a data package's sources once and, unless sourcesOnly, loads its
    // definition libraries; false when they do not load.
    bool LoadPackage(const WString& group, const WString& folder, bool checkReferences, bool sourcesOnly);
    // Once, right after the render manager exists.
    void CreateWidescreenBars();
    // Sizes, places and shows the bars while the render manager is widescreen.
    void UpdateWidescreenBars();
    const InstanceHandle& GetLeftBar() const { return m_leftBar; }
    const InstanceHandle& GetRightBar() const { return m_rightBar; }
    // Shows "..\SplashScreens.xml"; true when the window was closed meanwhile.
    bool RunSplashScreens();

    // Command lines run at the next frame step (any thread).
    void QueueConsoleCommand(const WString& line);

    std::recursive_mutex& FrameLock() { return m_frameLock; }

    static constexpr std::array<bool, kSettingCount> kDefaultSettings{true, true, true, false, false};

    // The settings record: false (required settings untouched) when refused.
    static bool ReadSettings(const XmlNode* node, std::array<bool, kSettingCount>& settings);
    // A new "Settings" node owned by the caller.
    static XmlNode* WriteSettings(const std::array<bool, kSettingCount>& settings);

private:
    void RunConsoleQueue();
    void ReadEngineConfig();
    void LoadSettings();
    void ChooseDisplayMode();
    bool CreateGameWindow();
    bool CreateRenderManager();
    void ShowGameWindow();
    void RestoreClientSize();
    void HideGameWindow();
    void ReleaseGameWindow();

    static inline EngineManager* s_instance = nullptr;

    ITolvGame* m_game = nullptr;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<TextRenderer> m_textRenderer;
    std::unique_ptr<TextureCache> m_textureCache;
    std::unique_ptr<platform::SingleInstanceLock> m_singleInstance;
    std::unique_ptr<XmlDocumentCache> m_xmlCache;
    std::unique_ptr<FileManager> m_fileManager;
    std::unique_ptr<LuaMgr2> m_luaMgr;
    std::unique_ptr<UserInterface> m_userInterface;
    std::unique_ptr<_ScreenMgr> m_screenMgr;
    std::unique_ptr<FrameTimer> m_frameTimer;
    std::unique_ptr<ResourceManager> m_resourceManager;
    std::unique_ptr<Audio> m_audio;
    std::unique_ptr<FrameTimers> m_frameTimers;
    std::unique_ptr<TimeManager> m_timeManager;
    std::unique_ptr<EventScheduler> m_eventScheduler;
    std::unique_ptr<EffectsManager> m_effectsManager;
    std::unique_ptr<ParticleEffectLibrary> m_particleLibrary;
    std::unique_ptr<StorageRoot> m_storageRoot;
    std::unique_ptr<StringTable> m_stringTable;
    std::unique_ptr<RenderManager> m_renderManager;
    std::unique_ptr<RenderWindow> m_window;
    IWindowInputHandler* m_inputHandler = nullptr;
    IUserInterfaceLink* m_uiLink = nullptr;

    bool m_pauseOnLostFocus = false;
    bool m_useSystemCursor = true;
    uint32_t m_audioChannelCount = 16;
    bool m_sessionLocked = false;
    bool m_initialised = false;
    bool m_inSplash = false;
    bool m_fullScreen = false;
    bool m_widescreen = false;
    bool m_windowActive = false;
    bool m_fullScreenForced = false;
    int m_windowLeft = 0;
    int m_windowTop = 0;
    WString m_applicationName;
    WString m_programPath;
    WString m_programFolder;
    std::recursive_mutex m_frameLock;
    StartupConfig m_config;
    std::vector<WString> m_consoleQueue;
    std::mutex m_consoleQueueLock;
    uint32_t m_updatesThisStep = 0;
    bool m_clientLibraryActive = false;
    std::array<bool, kSettingCount> m_settings = kDefaultSettings;
    InstanceHandle m_rightBar, m_leftBar;
};

} // namespace TolvEngine
