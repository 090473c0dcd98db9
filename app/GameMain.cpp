/*
 * Fills in the start-up record and takes one engine through Init, Run and SaveAndShutdown; a
 * failed Init skips the other two.
 */
#include "app/GameMain.h"

#include "app/TolvGameInstance.h"
#include "engine/core/EngineManager.h"
#include "platform/Process.h"

using namespace TolvEngine;

TolvEngine::StartupConfig MakeGameStartupConfig() {
    StartupConfig config;
    config.applicationName = u"Vowmere - Orvenna";
    config.windowTitle = u"|T|Vowmere - Orvenna";
    config.backgroundColour = 0xFFFFFF;
    config.iconResourceId = 101;
    config.clientWidth = 1024;
    config.clientHeight = 768;
    return config;
}

int GameMain() {
#if defined(TOLV_VERSION_MAJOR)
    platform::SetProgramFileVersion({true, TOLV_VERSION_MAJOR, TOLV_VERSION_MINOR, TOLV_VERSION_PATCH,
                                     TOLV_VERSION_TWEAK});
#endif
    // Stays 1 unless the run gets through SaveAndShutdown, so a failed Init gives a non-zero exit
    // code.
    int exitCode = 1;
    {
        EngineManager engine;
        // Declared after the engine, so it is destroyed first, while the engine still exists.
        TolvGameInstance game;
        const StartupConfig config = MakeGameStartupConfig();
        if (engine.Init(config, &game)) {
            engine.Run();
            engine.SaveAndShutdown();
            exitCode = 0;
        }
    }
    return exitCode;
}
