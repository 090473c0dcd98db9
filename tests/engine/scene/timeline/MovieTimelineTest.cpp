/*
 * Builds timelines by hand and checks the frames, children, tweens, events and labels that result.
 * A test adds a TestTimeline to the TestLibrary under a definition name, and Start creates a movie
 * of that name below the root. Updates of the root, or direct calls such as SetFrame, step the
 * movie, and its timeline notes the applied frames in steps. Events take another path: they wait
 * for a dispatch and then reach the RecordingHandler's log. The library must be installed before a
 * movie is created and withdrawn only after the movies are deleted.
 */
#include "engine/scene/timeline/MovieTimeline.h"

#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include <functional>
#include <map>
#include <string>

using namespace scenetest;

namespace {

// A timeline whose records place boxes (no child definition) or movies of a
// named definition; it logs the frame of each step through its own nuggets.
class TestTimeline : public MovieTimeline {
public:
    // What CreateChildInstance needs to build one record's child. The plan at index i belongs to
    // records[i], so the two vectors must grow together.
    struct ChildPlan {
        std::u16string name;
        std::u16string definition; // empty: a box
    };

    // A record alive in [create, death) whose key entry i has x = 10 * i.
    void AddRecord(const char16_t* name, uint32_t create, uint32_t death, uint32_t depth = 0, bool tween = false,
                   const char16_t* definition = u"") {
        MovieTimelineChild r;
        r.createFrame = create;
        r.deathFrame = death;
        r.depth = depth;
        // Makes one key entry per frame of the timeline, not per frame the record lives, so length
        // must be set first. Entries count from the create frame: a record created at 2 shows
        // entry 1, x = 10, on frame 3.
        for (uint32_t i = 0; i < length; ++i) {
            MovieKeyFrame k;
            k.x = 10.0f * float(i);
            k.tween = tween;
            r.keyData.push_back(k);
        }
        records.push_back(r);
        plans.push_back({name, definition});
    }

    Instance_Base* CreateChildInstance(size_t index) override;
    void ApplyOwnNuggetsAfterCreate(Instance_Base* movie) override {
        auto* m = dynamic_cast<Instance_Movie*>(movie);
        steps += std::to_string(m->GetCurrentFrame()) + " ";
        if (onStep) onStep(*m);
    }

    std::vector<ChildPlan> plans;
    std::string steps;
    std::function<void(Instance_Movie&)> onStep;
};

class TestLibrary : public IInstanceDefinitions, public IMovieTimelineSource {
public:
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass*) override {
        if (!timelines.count(definition)) return nullptr;
        auto* movie = new Instance_Movie();
        movie->Init(name);
        movie->SetDefinitionName(definition);
        return movie;
    }
    SoundHandle PlayNuggetSound(const WString&, int32_t, const WString&) override { return SoundHandle(); }
    MovieTimeline* FindTimeline(const WString& name, int32_t) override {
        auto it = timelines.find(name);
        return it == timelines.end() ? nullptr : &it->second;
    }
    // The reference stays valid while further timelines are added, because std::map does not move
    // its elements. Tests rely on this when they change events or clear steps after the start.
    TestTimeline& Add(const char16_t* name, uint32_t length, uint32_t fps) {
        TestTimeline& t = timelines[name];
        t.length = length;
        t.fps = fps;
        return t;
    }
    std::map<WString, TestTimeline> timelines;
};

// Gives timelines a way to create children of another definition, since CreateChildInstance
// receives nothing but a record index.
TestLibrary* s_library = nullptr;

Instance_Base* TestTimeline::CreateChildInstance(size_t index) {
    const ChildPlan& plan = plans[index];
    Instance_Base* child = nullptr;
    if (plan.definition.empty()) {
        child = new TestBox();
        child->Init(plan.name);
    } else {
        child = s_library->CreateInstance(plan.definition, plan.name, nullptr);
    }
    // The index leads from the child back to its record when key data is applied.
    if (child) child->SetRecordIndex(int32_t(index));
    return child;
}

// Writes all kinds of event into one string, so that tests can check their order as well as their
// number.
class RecordingHandler : public IInstanceEventHandler {
public:
    void OnFrameLabel(InstanceHandle, const WString& label) override { log += "label:" + WideToUtf8(label) + " "; }
    void OnFrameChanged(InstanceHandle) override { log += "frame "; }
    void OnTimelineStop(InstanceHandle) override { log += "stop "; }
    std::string log;
};

class MovieTimelineTest : public SceneTest {
protected:
    MovieTimelineTest() {
        s_library = &library;
        registry->SetDefinitions(&library);
        SetMovieTimelineSource(&library);
    }
    // The order matters. The members library and handler are destroyed before the base class part,
    // so the children, whose timelines live in the library, must be gone by the end of this body,
    // and nothing may still point to the library.
    ~MovieTimelineTest() override {
        root->SetEventHandler(nullptr);
        // Walks a copy of the child list, so that the removals cannot disturb the loop.
        for (Instance_Base* child : std::vector<Instance_Base*>(root->Children())) root->RemoveChildObject(child);
        root->Update(0); // deletes the removed children while the library still exists
        SetMovieTimelineSource(nullptr);
        registry->SetDefinitions(nullptr);
        s_library = nullptr;
    }

    // A started movie of the definition under the root, with a recording handler.
    Instance_Movie* Start(const char16_t* definition, const char16_t* name = u"m") {
        Instance_Movie* movie = root->CreateInstance(definition, name).GetMovie<Instance_Movie>();
        if (!movie) return nullptr;
        movie->DispatchEvents(); // the start's events go nowhere
        movie->SetEventHandler(&handler);
        return movie;
    }
    static int Count(const std::string& text, const std::string& word) {
        int n = 0;
        // Goes on behind each match, so matches do not overlap. The word must not be empty, or the
        // search would not advance.
        for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
        return n;
    }

    TestLibrary library;
    RecordingHandler handler;
};

// At 25 fps a frame lasts 0.04 s, so 0.02 s is half a frame. The first update takes no step but
// blends x from entry 0 (0) towards entry 1 (10), giving 5; the second completes the frame and
// applies entry 1 itself.
TEST_F(MovieTimelineTest, HalfFrameUpdatesStepEverySecondUpdateAndTweenBetween) {
    TestTimeline& t = library.Add(u"anim", 10, 25);
    t.AddRecord(u"tweened", 0, 10, 0, true);
    t.AddRecord(u"still", 0, 10, 0, false);
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    auto* tweened = movie->GetChildByName(u"tweened").GetMovie<Instance_Base>();
    auto* still = movie->GetChildByName(u"still").GetMovie<Instance_Base>();
    ASSERT_TRUE(tweened && still);
    movie->SetPlaying(true);

    root->Update(0.02f);
    EXPECT_EQ(movie->GetCurrentFrame(), 0);
    EXPECT_NEAR(tweened->GetLocalX(), 5.0f, 1e-4) << "halfway to the next entry";
    EXPECT_EQ(still->GetLocalX(), 0.0f) << "no tween flag: no blending";
    root->Update(0.02f);
    EXPECT_EQ(movie->GetCurrentFrame(), 1);
    EXPECT_NEAR(tweened->GetLocalX(), 10.0f, 1e-4);
    EXPECT_EQ(still->GetLocalX(), 10.0f);
    EXPECT_EQ(t.steps, "0 1 ");
}

TEST_F(MovieTimelineTest, OneLongUpdateRunsEachFrameStepInOrder) {
    TestTimeline& t = library.Add(u"anim", 10, 30);
    t.labels[2] = u"two";
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    movie->SetPlaying(true);
    root->Update(0.1f); // three frames
    EXPECT_EQ(t.steps, "0 1 2 3 ");
    EXPECT_EQ(movie->GetCurrentFrame(), 3);
    // Each of the frames 1, 2 and 3 is reported, and the label of frame 2 follows its own frame
    // event.
    EXPECT_EQ(handler.log, "frame frame label:two frame ");
    EXPECT_EQ(movie->GetFrameLabelAt(2), u"two");
    EXPECT_EQ(movie->GetFrameLabel(), u"");
}

TEST_F(MovieTimelineTest, ForwardPlayWrapsAndReversePlayStaysAtFrameZero) {
    TestTimeline& t = library.Add(u"anim", 3, 10);
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    // Added after the start, so that the start's own step to frame 0 finds no event.
    t.events[0] = {kFrameEventStop, 0};
    movie->SetFrame(1);
    movie->SetPlaying(true);
    // From frame 1 the steps go to 2 and wrap to 0, where the stop ends the update with about 1.5
    // frames unspent.
    root->Update(0.35f); // 3.5 frames: 2, then 0 with its stop event
    EXPECT_EQ(movie->GetCurrentFrame(), 0);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->GetFrameAccumulator(), 0.0f) << "a stop clears the remaining time";
    EXPECT_EQ(Count(handler.log, "stop"), 1);

    t.events.clear();
    movie->SetFrame(2);
    // Delivers the events of SetFrame(2) now, so that they do not land in the log after it is
    // cleared.
    root->Update(0);
    movie->SetReverse(true);
    movie->SetPlaying(true);
    handler.log.clear();
    t.steps.clear();
    root->Update(0.45f); // 4.5 frames back: 1, 0, then 0 again and again
    EXPECT_EQ(movie->GetCurrentFrame(), 0);
    EXPECT_EQ(t.steps, "1 0 ") << "the repeated frame 0 steps change nothing";
    EXPECT_EQ(Count(handler.log, "frame"), 2);
    EXPECT_TRUE(movie->IsPlaying());
}

TEST_F(MovieTimelineTest, GoToEvents) {
    TestTimeline& t = library.Add(u"anim", 10, 10);
    // Playing for 0.1 s steps to frame 1, whose event moves on to 5 and stops. Frame 1 is applied,
    // as the steps show, but when the outer step reports its frame the movie is already on 5.
    t.events[1] = {kFrameEventGotoAndStop, 5};
    // The target is the frame itself: the jump is not repeated, yet the play part still counts, so
    // the movie that stopped on 5 is playing again after SetFrame(6).
    t.events[6] = {kFrameEventGotoAndPlay, 6};
    t.events[7] = {kFrameEventGotoAndPlay, 8};
    t.events[8] = {kFrameEventGotoAndPlay, 7}; // a cycle
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    movie->SetPlaying(true);
    root->Update(0.1f);
    EXPECT_EQ(movie->GetCurrentFrame(), 5);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(handler.log, "stop frame frame ") << "the target is notified by the nested and the outer step";
    EXPECT_EQ(t.steps, "0 1 5 ");

    handler.log.clear();
    movie->SetFrame(6);
    EXPECT_EQ(handler.log, "") << "not dispatched yet";
    root->Update(0);
    EXPECT_EQ(handler.log, "frame ") << "a go-to to its own frame does not recurse";
    EXPECT_TRUE(movie->IsPlaying());

    movie->SetFrame(7); // bounded, ends on one frame of the cycle
    // Either frame is accepted, because the last one depends on where the bound cuts the chain of
    // jumps.
    EXPECT_TRUE(movie->GetCurrentFrame() == 7 || movie->GetCurrentFrame() == 8);
}

TEST_F(MovieTimelineTest, ScriptChangingTheMultiplierInAStepRescalesTheRemainingTime) {
    TestTimeline& t = library.Add(u"anim", 100, 10);
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    movie->SetPlaying(true);
    // The script runs within each step, before the remaining time is spent. Its first call raises
    // the multiplier to 2 and turns 1.5 frames into 3; later calls set the same 2 and rescale
    // nothing, so there are 1 + 3 steps and four calls.
    Run("local m = root:GetChildByName('m')\n"
        "calls = 0\n"
        "function m:OnFrameChanged() calls = calls + 1; self:SetFrameMultiplier(2) end");
    t.steps.clear();
    root->Update(0.25f); // 2.5 frames; after the first step 1.5 left, doubled to 3
    EXPECT_EQ(t.steps, "1 2 3 4 ");
    EXPECT_NEAR(movie->GetFrameAccumulator(), 0.0f, 1e-4);
    EXPECT_EQ(Eval("calls"), "4");
}

TEST_F(MovieTimelineTest, PausedMovieAndItsChildrenKeepTheirState) {
    library.Add(u"leaf", 10, 10);
    TestTimeline& t = library.Add(u"anim", 10, 10);
    t.AddRecord(u"inner", 0, 10, 0, false, u"leaf");
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    auto* inner = movie->GetChildByName(u"inner").GetMovie<Instance_Movie>();
    ASSERT_NE(inner, nullptr);
    movie->SetPlayingRecursive(true);
    movie->SetPausedRecursive(true);
    // Five frames' worth of time passes during the pause and is not made up later: after resuming,
    // 0.1 s leads to frame 1, not 6.
    root->Update(0.5f);
    EXPECT_EQ(movie->GetCurrentFrame(), 0);
    EXPECT_EQ(inner->GetCurrentFrame(), 0);
    EXPECT_EQ(handler.log, "");
    movie->SetPausedRecursive(false);
    root->Update(0.1f);
    EXPECT_EQ(movie->GetCurrentFrame(), 1);
    EXPECT_EQ(inner->GetCurrentFrame(), 1);
}

TEST_F(MovieTimelineTest, TimelineChildrenLiveOverTheirRange) {
    TestTimeline& t = library.Add(u"anim", 10, 10);
    t.AddRecord(u"c", 2, 5);
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->HasChild(u"c"));
    movie->SetFrame(3);
    const InstanceHandle first = movie->GetChildByName(u"c");
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetMovie<Instance_Base>()->GetLocalX(), 10.0f) << "key entry 1 of a record created at 2";
    movie->SetFrame(4);
    EXPECT_EQ(movie->GetChildByName(u"c"), first) << "the same object";
    movie->SetFrame(5);
    EXPECT_FALSE(movie->HasChild(u"c")) << "the death frame is the first frame without it";
    EXPECT_FALSE(first.IsValid());
    movie->SetFrame(6);
    // Jumping into the middle of the range creates the child too; its create frame need not be
    // visited.
    movie->SetFrame(3);
    const InstanceHandle second = movie->GetChildByName(u"c");
    EXPECT_TRUE(second.IsValid());
    EXPECT_NE(second, first);
    movie->SetFrame(-1);
    EXPECT_FALSE(movie->HasChild(u"c")) << "-1 lies outside every range";
}

TEST_F(MovieTimelineTest, TimelineChildrenAreDrawnByDepthAndAName) {
    TestTimeline& t = library.Add(u"anim", 4, 10);
    t.AddRecord(u"deep", 0, 4, 5);
    t.AddRecord(u"low", 0, 4, 1);
    t.AddRecord(u"later", 1, 4, 3);
    t.AddRecord(u"deep", 1, 4, 9); // a sibling has the name: skipped
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    // Added while the timeline has made just "low" and "deep". The step to frame 1 must then put
    // "later", depth 3, between them and leave this box at the end.
    AddBox(*movie, u"code", 0, 0);
    movie->SetFrame(1);
    std::string order;
    for (const Instance_Base* child : movie->DrawList()) order += WideToUtf8(child->GetName()) + " ";
    EXPECT_EQ(order, "low later deep code ") << "children made by code are passed over";
    EXPECT_EQ(movie->Children().size(), 4u);
}

TEST_F(MovieTimelineTest, DeleteSelfRemovesOnlyMoviesTheParentTimelineDidNotCreate) {
    TestTimeline& self = library.Add(u"selfdel", 3, 10);
    self.events[1] = {kFrameEventDeleteSelf, 0};
    TestTimeline& outer = library.Add(u"outer", 3, 10);
    outer.AddRecord(u"inner", 0, 3, 0, false, u"selfdel");
    Instance_Movie* movie = Start(u"outer");
    ASSERT_NE(movie, nullptr);
    auto* inner = movie->GetChildByName(u"inner").GetMovie<Instance_Movie>();
    ASSERT_NE(inner, nullptr);
    // Applies frame 1 and with it the delete event, but this child's life is governed by its
    // record in the outer timeline, with the range [0, 3).
    inner->SetFrame(1);
    EXPECT_TRUE(movie->HasChild(u"inner")) << "the parent is not frozen";

    Instance_Movie* loose = Start(u"selfdel", u"free");
    ASSERT_NE(loose, nullptr);
    // The update deletes the movie, so the pointer may not be used afterwards; the handle can
    // still be asked.
    const InstanceHandle handle = loose->GetHandle();
    loose->SetPlaying(true);
    root->Update(0.1f);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(root->HasChild(u"free"));
}

TEST_F(MovieTimelineTest, LabelsAndMissingDefinitions) {
    TestTimeline& t = library.Add(u"anim", 10, 10);
    // The higher frame is entered first, so finding 3 cannot come from the order of insertion.
    t.labels[7] = u"end";
    t.labels[3] = u"end";
    t.labels[5] = u"mid";
    Instance_Movie* movie = Start(u"anim");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->FindFrameFromLabel(u"end"), 3) << "the lower frame";
    EXPECT_EQ(movie->FindFrameFromLabel(u"END"), -1) << "compared exactly";
    EXPECT_TRUE(movie->SetFrameFromLabel(u"mid"));
    EXPECT_EQ(movie->GetCurrentFrame(), 5);
    EXPECT_FALSE(movie->SetFrameFromLabel(u"none"));
    EXPECT_EQ(movie->GetCurrentFrame(), 5);
    EXPECT_EQ(movie->GetNumFrames(), 10);
    root->Update(0);
    EXPECT_EQ(handler.log, "frame label:mid ");

    // The debug print lists the definition's labels in frame order.
    std::vector<WString> lines;
    registry->SetPrinter([&](const WString& line) { lines.push_back(line); });
    movie->DebugPrint();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"Labels: / end @ 3 / mid @ 5 / end @ 7");

    Instance_Movie* empty = AddMovie(*root, u"empty");
    ASSERT_NE(empty, nullptr);
    RecordingHandler emptyHandler;
    // Unlike in Start, the start's events have not been dispatched yet, so this handler receives
    // them: they are the first "frame " of its log.
    empty->SetEventHandler(&emptyHandler);
    // Defined after the start, so the script counts just the change to frame 4, while the
    // handler's log has two entries.
    Run("local e = root:GetChildByName('empty')\n"
        "changes = 0\n"
        "function e:OnFrameChanged() changes = changes + 1 end");
    empty->SetPlaying(true);
    empty->SetFrame(4);
    empty->SetFrame(4);
    root->Update(1.0f);
    EXPECT_EQ(empty->GetCurrentFrame(), 4) << "no definition: no timeline";
    EXPECT_EQ(empty->GetNumFrames(), 0);
    EXPECT_EQ(empty->FindFrameFromLabel(u"mid"), -1);
    EXPECT_EQ(emptyHandler.log, "frame frame ") << "the start's frame and frame 4, each told once, without a definition too";
    EXPECT_EQ(Eval("changes"), "1");
    lines.clear();
    empty->DebugPrint();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"{}") << "no definition: no labels line";
    // The handler is a local object and must be detached before it goes out of scope, as the movie
    // lives on under the root.
    empty->SetEventHandler(nullptr);
    registry->SetPrinter(nullptr);
}

TEST(MovieTimelineKeyData, ApplyAndTween) {
    MovieTimeline t;
    t.length = 3;
    MovieTimelineChild r;
    r.createFrame = 1;
    r.deathFrame = 6;
    // The first six values are x, y, both scales, angle and opacity, as the checks show. Entry i
    // belongs to frame 1 + i, so tweening at frame 1 blends entries 0 and 1. The angle becomes
    // (6.0 + 0.5) / 2 = 3.25, a plain average that ignores the shorter way round the circle.
    r.keyData = {{0, 0, 1, 1, 6.0f, 1, -1, 1}, {10, 20, 3, 5, 0.5f, 0, -1, 0}, {30, 40, 1, 1, 1.0f, 0.5f, -1, 1}};
    t.records.push_back(r);
    TestBox box;
    box.Init(u"box");
    box.SetRecordIndex(0);

    t.TweenChildFrame(&box, 1, 0.5f);
    EXPECT_FLOAT_EQ(box.GetAngle(), 3.25f) << "the long way round";
    EXPECT_FLOAT_EQ(box.GetLocalX(), 5.0f);
    EXPECT_FLOAT_EQ(box.GetLocalY(), 10.0f);
    EXPECT_FLOAT_EQ(box.ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(box.ScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(box.GetOpacityValue(), 0.5f);

    // Cases that must leave the box alone: entry 1 has no tween flag, entry 2 has no successor,
    // two fractions lie outside 0 to 1, and frame 0 comes before the record exists.
    const struct {
        int32_t frame;
        float fraction;
    } ignored[] = {{2, 0.5f}, {3, 0.5f}, {1, 1.5f}, {1, -0.1f}, {0, 0.5f}};
    for (const auto& c : ignored) {
        box.SetPosition(-1, -1);
        t.TweenChildFrame(&box, c.frame, c.fraction);
        EXPECT_EQ(box.GetLocalX(), -1.0f) << "frame " << c.frame << " fraction " << c.fraction;
    }

    t.ApplyChildFrame(2, &box);
    EXPECT_EQ(box.GetLocalX(), 10.0f);
    EXPECT_EQ(box.GetAngle(), 0.5f);
    // Frame 5 would be entry 4, but there are three. The record is still alive, as it dies at 6,
    // so entry 2 is used.
    t.ApplyChildFrame(5, &box);
    EXPECT_EQ(box.GetLocalX(), 30.0f) << "past the key data the last entry holds";
    box.SetRecordIndex(1);
    // Index 1 is past the single record. Record 0 would have set x to 0 on frame 1, so 30 shows
    // that nothing was applied.
    t.ApplyChildFrame(1, &box);
    EXPECT_EQ(box.GetLocalX(), 30.0f) << "no such record";
}

} // namespace
