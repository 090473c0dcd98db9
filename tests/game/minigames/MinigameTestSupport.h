#pragma once
// A scene tree for the mini-game tests: the script manager, the instance
// registry, a root and a manual clock; boards are built in code from a
// Watched<> subclass that records what the board asks of the game (sounds,
// completions, wrong clicks, panel refreshes) and answers the frame time and
// game mode the test sets. The scene record is the test's own.
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/random/Random.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/timeline/MovieTimeline.h"
#include "game/shell/records/SceneInfo.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mgtest {

using namespace TolvEngine;

template <class B>
class Watched : public B {
public:
    void PlaySound(const WString& name, bool looped = false) override {
        sounds.push_back(WideToUtf8(name));
        if (looped) loops.push_back(WideToUtf8(name));
    }
    bool IsSoundPlaying(const WString& name) override { return playing.count(WideToUtf8(name)) != 0; }
    void StopSound(const WString& name) override { stopped.push_back(WideToUtf8(name)); }
    float GetFrameTime() const override { return frameTime; }
    int32_t GetGameMode() const override { return gameMode; }
    void ReportWrongClick(const WString& sound, float x, float y) override {
        wrongClicks.push_back(WideToUtf8(sound));
        wrongX = x, wrongY = y;
    }
    void ReportPlayerAction() override { ++actions; }
    void RefreshCentralPanel() override { ++refreshes; }
    bool AdvanceScenePopup(const WString& name) override {
        popupsAdvanced.push_back(WideToUtf8(name));
        return hasScenePopup;
    }
    InstanceHandle CreateEffect(const WString& name, float x, float y) override {
        effects.push_back(FormatA("%s@%g,%g", WideToUtf8(name).c_str(), double(x), double(y)));
        return InstanceHandle();
    }
    // The board's own completion needs the game's current board and the
    // profile's locations: here only the scene record's status follows.
    void CompleteScene() override {
        ++completions;
        if (this->GetScene()) this->GetScene()->m_Status = kSceneCompleted;
    }
    void GoToScene(const WString& name) override { goTo.push_back(WideToUtf8(name)); }

    // The sounds played, joined by blanks, then forgotten.
    std::string TakeSounds() {
        std::string joined;
        for (const std::string& s : sounds) joined += (joined.empty() ? "" : " ") + s;
        sounds.clear();
        return joined;
    }

    std::vector<std::string> sounds, loops, stopped, wrongClicks, goTo, popupsAdvanced, effects;
    std::set<std::string> playing;
    float frameTime = 1.0f / 60;
    int32_t gameMode = 0;
    float wrongX = 0, wrongY = 0;
    int actions = 0, refreshes = 0, completions = 0;
    bool hasScenePopup = false;
};

// Definitions by name: a factory per name, else an object of the class given.
class FactoryDefinitions : public IInstanceDefinitions {
public:
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) override;
    SoundHandle PlayNuggetSound(const WString&, int32_t, const WString&) override { return SoundHandle(); }
    std::map<WString, std::function<Instance_Base*()>> factories;
};

// Timelines by definition name: only the frame count matters here.
class FrameCounts : public IMovieTimelineSource {
public:
    MovieTimeline* FindTimeline(const WString& name, int32_t) override {
        auto it = timelines.find(name);
        return it == timelines.end() ? nullptr : &it->second;
    }
    std::map<WString, MovieTimeline> timelines;
};

// An image of a given size with its top-left corner at its local origin.
class SizedImage : public Instance_Image {
public:
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, height};
        c[2] = {width, 0};
        c[3] = {width, height};
    }
    bool AcceptsLocalPoint(float x, float y) override {
        return GetHitTestType() != kHitTestNone && x >= 0 && y >= 0 && x < width && y < height;
    }
    float width = 10, height = 10;
};

class MinigameTest : public ::testing::Test {
protected:
    MinigameTest();
    ~MinigameTest() override;

    // A board of class B (watched) under the root, bound to the record (the
    // test's scene by default).
    template <class B>
    Watched<B>* MakeBoard(const char16_t* sceneName, SceneInfo* record = nullptr) {
        SceneInfo& target = record ? *record : scene;
        target.m_Name = sceneName;
        definitions.factories[u"board"] = [] { return new Watched<B>(); };
        Instance_Base* child = nullptr;
        root->CreateChildInstance(u"board", FormatW(u"board_%d", ++boards), true, nullptr, &child);
        auto* board = dynamic_cast<Watched<B>*>(child);
        if (board) board->Setup(&target, 0);
        return board;
    }
    // A child of class C.
    template <class C>
    C* Make(Instance_Movie& parent, const WString& name) {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(C::GetStaticClass()), &child);
        return dynamic_cast<C*>(child);
    }
    SizedImage* AddImage(Instance_Movie& parent, const WString& name, float x, float y, float w, float h);
    Instance_Movie* AddMovie(Instance_Movie& parent, const WString& name);
    // One update of the tree: queued loads and updates reach the handlers.
    void Step() { root->Update(1.0f / 60); }
    void SetMouse(int x, int y) { registry->SetMousePosition(x, y); }
    void Seed(uint32_t seed) { Random::Seed(seed, Random::GetThreadGenerator()); }

    // The scene record saved into a profile element and read into a new one.
    std::unique_ptr<SceneInfo> SaveAndRestore(const SceneInfo& source);

    platform::ManualClock clock{1'000'000};
    FactoryDefinitions definitions;
    FrameCounts frameCounts;
    std::unique_ptr<LuaMgr2> lua;
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<Instance_Movie> root;
    SceneInfo scene;
    int boards = 0;
};

} // namespace mgtest
