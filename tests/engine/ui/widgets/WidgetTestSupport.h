#pragma once
// A scene tree for widget tests: the script manager, the instance registry
// and a root; timelines that give definitions a frame count; definitions
// that record the interface sounds played and build "blackback"; a sized
// leaf ("UiTestBox") for artwork; a manual clock behind the time manager.
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/time/TimeManager.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/timeline/MovieTimeline.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

using namespace TolvEngine;

// A box of width x height from the local origin (an image).
class UiTestBox : public Instance_Base {
    TOLV_DECLARE_RCLASS(UiTestBox)

public:
    void Init(const WString& name) override {
        Instance_Base::Init(name);
        m_type = kInstanceImage;
    }
    void SetSize(float w, float h) {
        width = w;
        height = h;
        InvalidateTransform(this, false);
    }
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, height};
        c[2] = {width, 0};
        c[3] = {width, height};
    }
    float width = 10, height = 10;
};

// Timelines by definition name: only the length matters here.
class TestTimelines : public IMovieTimelineSource {
public:
    MovieTimeline* FindTimeline(const WString& name, int32_t) override {
        auto it = timelines.find(name);
        return it == timelines.end() ? nullptr : &it->second;
    }
    void Add(const WString& name, uint32_t frames) { timelines[name].length = frames; }
    std::map<WString, MovieTimeline> timelines;
};

// Definitions: a class per definition name (the default movie otherwise)
// and "blackback" as a 100 by 50 movie; sounds are recorded as "definition:event".
class TestDefinitions : public IInstanceDefinitions {
public:
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) override;
    SoundHandle PlayNuggetSound(const WString& definition, int32_t, const WString& event) override;
    std::map<WString, std::string> classes;
    std::vector<std::string> sounds;
    bool hasBlackback = true;
};

class WidgetTest : public ::testing::Test {
protected:
    WidgetTest();
    ~WidgetTest() override;

    template <class W>
    W* Make(Instance_Movie& parent, const char16_t* name, const char16_t* definition = u"") {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(W::GetStaticClass()), &child);
        if (child) child->SetDefinitionName(definition);
        return dynamic_cast<W*>(child);
    }
    UiTestBox* AddBox(Instance_Movie& parent, const char16_t* name, float x, float y, float w, float h);
    Instance_Movie* AddMovie(Instance_Movie& parent, const char16_t* name);
    // One update of the tree: queued loads and updates reach the handlers.
    void Step();
    // Moves the system clock by ms and advances it.
    void AdvanceTime(uint32_t ms);
    void SetMouse(int x, int y) { registry->SetMousePosition(x, y); }
    // The recorded sounds, joined by blanks, then cleared.
    std::string TakeSounds();

    void Run(const std::string& code);
    std::string Eval(const std::string& expression);

    platform::ManualClock clock{1'000'000};
    TestTimelines timelines;
    TestDefinitions definitions;
    std::unique_ptr<LuaMgr2> lua;
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<Instance_Movie> root;
    lua_State* L = nullptr;
};

} // namespace uitest
