#pragma once
// A scene tree for the book's tests: the script manager, the time manager on
// a manual clock, the instance registry with timelines by definition name
// (lengths and labels), and a root that the game's link hands out.
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/time/TimeManager.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/timeline/MovieTimeline.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "game/shell/game/GameUiLink.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace booktest {

using namespace TolvEngine;

class Timelines : public IMovieTimelineSource {
public:
    MovieTimeline* FindTimeline(const WString& name, int32_t) override {
        auto it = timelines.find(name);
        return it == timelines.end() ? nullptr : &it->second;
    }
    // Labels name the frames from 0 on.
    void Add(const WString& name, uint32_t frames, const std::vector<WString>& labels = {}) {
        MovieTimeline& t = timelines[name];
        t.length = frames;
        t.fps = 60;
        for (size_t i = 0; i < labels.size(); ++i)
            if (!labels[i].empty()) t.labels[int32_t(i)] = labels[i];
    }
    std::map<WString, MovieTimeline> timelines;
};

class RootLink : public GameUiLink {
public:
    Instance_Movie* GetRoot() override { return root; }
    Instance_Movie* root = nullptr;
};

// A child of class W (a plain movie by default) whose timeline is the definition's.
template <class W = Instance_Movie>
W* MakeChild(Instance_Movie& parent, const char16_t* name, const char16_t* definition = u"") {
    Instance_Base* child = nullptr;
    parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(W::GetStaticClass()), &child);
    if (!child) return nullptr;
    child->SetDefinitionName(definition);
    if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->ApplyFrame();
    return dynamic_cast<W*>(child);
}

// The parts a location sign shows, below the sign.
inline void AddSignParts(Instance_Movie& sign) {
    Instance_Movie* sticker = MakeChild(sign, u"location_preview_sticker", u"sticker");
    MakeChild<BitmapNumber>(*sticker, u"book_items_to_win_counter");
    MakeChild(sign, u"location_preview_play_sign", u"play");
    MakeChild(sign, u"location_signs", u"signs");
    MakeChild(sign, u"location_effects", u"effects");
}

class BookTreeTest : public ::testing::Test {
protected:
    BookTreeTest() {
        platform::SetClock(&clock);
        lua = std::make_unique<LuaMgr2>();
        EXPECT_TRUE(lua->Init());
        time = std::make_unique<TimeManager>();
        registry = std::make_unique<InstanceRegistry>();
        SetMovieTimelineSource(&timelines);
        root = std::make_unique<Instance_Movie>();
        root->Init(u"root");
        registry->RegisterInstance(root.get());
        link.root = root.get();
        SetGameUiLink(&link);
    }
    ~BookTreeTest() override {
        SetGameUiLink(nullptr);
        root.reset();
        SetMovieTimelineSource(nullptr);
        registry.reset();
        time.reset();
        lua.reset();
        platform::SetClock(nullptr);
    }

    template <class W = Instance_Movie>
    W* Make(Instance_Movie& parent, const char16_t* name, const char16_t* definition = u"") {
        return MakeChild<W>(parent, name, definition);
    }
    // One update of the tree after the game clock moved by ms.
    void Step(uint32_t ms = 16) {
        clock.Advance(int64_t(ms) * 1000);
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
        time->AdvanceClock(kGameTime);
        root->Update(float(ms) / 1000.0f);
    }

    platform::ManualClock clock{1'000'000};
    Timelines timelines;
    std::unique_ptr<LuaMgr2> lua;
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<Instance_Movie> root;
    RootLink link;
};

} // namespace booktest
