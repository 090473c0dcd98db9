#pragma once
// The engine started in-process, headless, in a temporary program folder
// whose files the test writes first; image definitions build plain
// rectangles of a fixed size drawn in one colour.
#include "engine/core/EngineManager.h"
#include "engine/core/ITolvGame.h"
#include "engine/scene/instances/Instance_Base.h"
#include "tests/support/NullGame.h"
#include "tests/support/TempDir.h"
#include "platform/Clock.h"

#include "tests/engine/scene/definitions/ScopedPlugIns.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace enginerun {

using namespace TolvEngine;

class PlainImage : public Instance_Base {
public:
    void Init(const WString& name) override;
    void ComputeLocalBounds(Point2 corners[4]) override;
    void Render(const Matrix3& parent, float opacity) override;

    static inline float width = 99, height = 99;
    static inline uint32_t color = 0xFF000000u;
};

// Runs a check when the game starts (after the splash screens).
class CheckingGame : public tolvtest::NullGame {
public:
    std::function<void()> onStart;
    bool StartGame() override {
        ++starts;
        if (onStart) onStart();
        return true;
    }
    int starts = 0;
};

class EngineRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file below the program folder ('/' separated).
    void Write(const std::string& relative, const std::string& text);
    // Settings that choose full screen (or a window) with widescreen on.
    void WriteDisplaySettings(bool fullScreen);
    // Init, with the frame limit for the run that follows.
    bool Start(unsigned frameLimit = 5);

    std::string previousFolder;
    // Puts the program's image kind back after the plain images of these runs.
    scenetest::ScopedImageFactory imageFactory;
    tolvtest::TempDir folder, dataHome;
    platform::ManualClock clock{1'000'000};
    StartupConfig config;
    CheckingGame game;
    std::unique_ptr<EngineManager> engine;
};

} // namespace enginerun
