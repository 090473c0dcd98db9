#include "engine/core/EngineManager.h"

#include "engine/core/CommandLine.h"
#include "engine/core/FrameTimer.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/PathUtil.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/RuntimeHandlers.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/time/EventScheduler.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/core/time/TimeManager.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"

namespace TolvEngine {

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

    // Step 6: remote sessions are refused; nothing but the logger was built.
    if (platform::IsRefusedRemoteSession() && GetWindowsVersionClass() > 1) {
        ShowResourceMessage(IDS_TERMINAL_SESSION, IDS_CAPTION_CRITICAL);
        return false;
    }

    // Step 8: run-time handlers.
    InstallRuntimeHandlers();

    // Step 9.
    m_game = game;

    // Step 15 (until the string table exists, the name is taken as given).
    m_applicationName = m_config.applicationName;

    // Step 33: the frame timer.
    m_frameTimer = std::make_unique<FrameTimer>();
    m_frameTimer->Init();

    // Step 34: the resource manager and its shared key buffer.
    m_resourceManager = std::make_unique<ResourceManager>();
    ReserveScratchKey(50);

    // Step 40: the timer list, the clocks, the event scheduler.
    m_frameTimers = std::make_unique<FrameTimers>();
    m_timeManager = std::make_unique<TimeManager>();
    m_eventScheduler = std::make_unique<EventScheduler>();

    // Step 42: the game.
    if (!m_game || !m_game->StartGame()) {
        Shutdown();
        return false;
    }

    // Step 43.
    m_initialised = true;
    return true;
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

    m_frameTimer->Poll();
    RunConsoleQueue();

    m_updatesThisStep = 0;
    while (m_frameTimer->IsUpdateDue() && m_updatesThisStep < 1) {
        ++m_updatesThisStep;
        m_frameTimers->Update();
        m_timeManager->UpdateRealTime();
        m_timeManager->AdvanceClock(kSystemTime);
        m_eventScheduler->RunClock(kSystemTime);
        if (render) {
            m_timeManager->AdvanceClock(kGameTime);
            m_eventScheduler->RunClock(kGameTime);
            if (m_game) m_game->Update();
        }
        m_frameTimer->Poll();
    }

    if (m_updatesThisStep > 0) {
        m_frameTimer->EndFrame();
        platform::FramePresented();
        return;
    }
    frame.unlock();
    clock.Sleep(1);
}

void EngineManager::RunConsoleQueue() {
    std::vector<WString> lines;
    {
        std::lock_guard lock(m_consoleQueueLock);
        lines.swap(m_consoleQueue);
    }
    // The console executes these once it exists.
}

void EngineManager::QueueConsoleCommand(const WString& line) {
    std::lock_guard lock(m_consoleQueueLock);
    m_consoleQueue.push_back(line);
}

void EngineManager::SaveAndShutdown() {
    std::unique_lock frame(m_frameLock);
    if (m_game) m_game->Shutdown();
    Shutdown();
}

void EngineManager::Shutdown() {
    std::unique_lock frame(m_frameLock);
    m_frameTimer.reset();
    m_frameTimers.reset();
    if (m_resourceManager) m_resourceManager->Shutdown();
    m_resourceManager.reset();
    m_eventScheduler.reset();
    m_timeManager.reset();
    m_game = nullptr;
    m_initialised = false;
}

void EngineManager::Quit() {
    const platform::WindowHandle window = platform::GetMainWindow();
    if (window) platform::PostMessage(window, platform::WM_CLOSE);
}

} // namespace TolvEngine
