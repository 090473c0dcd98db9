/*
 * Exercises the instance tree from C++: naming, path lookup, removal, events, pausing, drawing,
 * cloning and recursive setters. The tests build children under the fixture's root, act on them,
 * then read the outcome from the tree, from the log of a RecordingHandler, or from the entries
 * that drawn boxes append to the fixture's renders vector. Much of the work is deferred: queued
 * events wait for DispatchEvents or Update, and removed children stay allocated until root's next
 * Update. The order of calls inside a test is therefore part of what it checks.
 */
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"

using namespace scenetest;

namespace {

class InstanceMovieTest : public SceneTest {};

// Records the operations it receives in order.
class RecordingHandler : public IInstanceEventHandler {
public:
    void OnLoad(InstanceHandle) override { log += "load "; }
    void OnUpdate(InstanceHandle) override { log += "update "; }
    void OnFrameLabel(InstanceHandle, const WString& label) override { log += "label:" + WideToUtf8(label) + " "; }
    void OnFrameChanged(InstanceHandle) override { log += "frame "; }
    void OnTimelineStop(InstanceHandle) override { log += "stop "; }
    void OnUnload(InstanceHandle h) override {
        log += "unload ";
        // Sampled during the call, because the handle is expected to be dead once the removal has
        // returned.
        unloadHandleValid = h.IsValid();
    }
    // Entries end in a space, so a whole sequence of calls can be compared with one string.
    std::string log;
    bool unloadHandleValid = false;
};

} // namespace

TEST_F(InstanceMovieTest, NamesAreUniqueAmongSiblingsAndChildrenInheritMaterial) {
    // Set before the box is made, since the flags are handed down when a child is created.
    root->SetMaterial(eMaterialAdditive | eMaterialMaskedIn);
    TestBox* first = AddBox(*root, u"a", 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMaterial(), uint32_t(eMaterialAdditive | eMaterialMaskedIn));
    EXPECT_EQ(first->GetParentHandle(), root->GetMovieHandle());

    // Starts non-null, so the null check below proves that a refused creation clears the output.
    Instance_Base* out = first;
    EXPECT_FALSE(root->CreateChildInstance(WString(), u"a", true, BoxClass(), &out).IsValid());
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(root->Children().size(), 1u);
    EXPECT_EQ(root->GetChildByName(u"a").GetMovie<Instance_Base>(), first) << "the existing child stays";
    EXPECT_TRUE(root->CreateEmptyInstance(u"A").IsValid()) << "names are compared exactly";

    // A class name that is no instance class means the default class; a
    // definition needs the library.
    EXPECT_NE(root->CreateInstanceOfClass(WString(), u"x", "RObject").GetMovie<Instance_Movie>(), nullptr);
    EXPECT_FALSE(root->CreateInstance(u"nosuch", u"y").IsValid());
    // The three are "a", "A" and "x"; neither refused creation left a child behind.
    EXPECT_EQ(root->Children().size(), 3u);
}

TEST_F(InstanceMovieTest, ChildWithNoAutoInheritKeepsItsFlags) {
    // Hands out boxes whose material flags are already set before they join a parent, and notes
    // which sound was asked for as "definition/event".
    class OwnFlagsDefinitions : public IInstanceDefinitions {
    public:
        Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass*) override {
            auto* box = new TestBox();
            box->Init(name);
            box->SetDefinitionName(definition);
            box->SetMaterial(eMaterialNoAutoInherit | eMaterialNoBlend);
            return box;
        }
        SoundHandle PlayNuggetSound(const WString& definition, int32_t, const WString& event) override {
            asked = WideToUtf8(definition + u"/" + event);
            return SoundHandle();
        }
        std::string asked;
    } definitions;
    registry->SetDefinitions(&definitions);
    root->SetMaterial(eMaterialAdditive);
    Instance_Base* child = root->CreateInstance(u"def", u"c").GetMovie<Instance_Base>();
    ASSERT_NE(child, nullptr);
    // Root's additive flag must not be merged into a child that opts out of inheriting.
    EXPECT_EQ(child->GetMaterial(), uint32_t(eMaterialNoAutoInherit));
    EXPECT_EQ(child->GetDefinitionName(), u"def");
    child->PlayNuggetSound(u"click");
    EXPECT_EQ(definitions.asked, "def/click") << "sounds come from the instance's own definition";
    // Cleared so that the next check can tell silence from a request: asking with an empty
    // definition would leave "/click" here.
    definitions.asked.clear();
    root->PlayNuggetSound(u"click");
    EXPECT_EQ(definitions.asked, "") << "an instance made by class alone has none";
    // The registry belongs to the fixture and outlives this local object, so its pointer has to be
    // reset before the test body ends.
    registry->SetDefinitions(nullptr);
}

TEST_F(InstanceMovieTest, DottedPaths) {
    Instance_Movie* a = AddMovie(*root, u"a");
    Instance_Movie* b = AddMovie(*a, u"b");
    AddMovie(*root, u"a.b"); // never reached: "a" matches first
    AddMovie(*root, u"ab");
    Instance_Movie* later = AddMovie(*root, u"c");
    AddMovie(*later, u"d");
    TestBox* leaf = AddBox(*b, u"leaf", 0, 0);

    // An empty path, a trailing dot and a step below a box find nothing. "a.c" also fails although
    // root has a "c": a failed step does not fall back to an outer level.
    struct Case {
        const char16_t* path;
        Instance_Base* expected;
    } cases[] = {
        {u"a", a}, {u"a.b", b}, {u"a.b.leaf", leaf}, {u"a.", nullptr}, {u"", nullptr},
        {u"a.b.leaf.x", nullptr}, {u"a.c", nullptr}, {u"c.d", later->Children()[0]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->GetChildByName(c.path).GetMovie<Instance_Base>(), c.expected) << WideToUtf8(c.path);
    EXPECT_EQ(root->GetMovieHandle().GetChildByName(u"a.b"), b->GetHandle());
    EXPECT_FALSE(leaf->GetHandle().GetChildByName(u"x").IsValid());
    // Three children of root begin with "a"; the one created first is expected.
    EXPECT_EQ(root->GetChildByPartialName(u"a").GetMovie<Instance_Base>(), a);
    EXPECT_FALSE(root->GetChildByPartialName(u"z").IsValid());
}

// Removal has two stages: Delete kills the handles and detaches the subtree immediately, while the
// memory is released by root's next Update.
TEST_F(InstanceMovieTest, RemovedChildrenDieAtOnceAndAreDeletedAtTheEndOfTheNextUpdate) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* box = AddBox(*movie, u"box", 0, 0);
    // Taken before the removal, as the test is about what happens to handles that someone still
    // holds.
    const InstanceHandle movieHandle = movie->GetHandle();
    const InstanceHandle boxHandle = box->GetHandle();
    RecordingHandler handler;
    movie->SetEventHandler(&handler);
    // The counter is static and carries over from other tests, so only its difference is
    // meaningful.
    const int destroyedBefore = TestBox::destroyed;

    movie->Delete(false);
    EXPECT_FALSE(movieHandle.IsValid());
    EXPECT_FALSE(boxHandle.IsValid()) << "the subtree is detached with it";
    // The raw pointers may still be used here because the objects are merely waiting for deletion.
    // After root's Update below they must not be touched.
    EXPECT_TRUE(movie->IsRemoved());
    EXPECT_TRUE(box->IsRemoved());
    EXPECT_EQ(handler.log, "unload ");
    EXPECT_TRUE(handler.unloadHandleValid) << "the handler is told before the handle dies";
    EXPECT_TRUE(root->Children().empty());
    // One entry covers the whole subtree: the box goes with the movie that owns it.
    EXPECT_EQ(root->PendingDeletionCount(), 1u);
    EXPECT_EQ(TestBox::destroyed, destroyedBefore) << "still allocated";

    root->Update(0.016f);
    EXPECT_EQ(root->PendingDeletionCount(), 0u);
    EXPECT_EQ(TestBox::destroyed, destroyedBefore + 1);

    // A new instance in the freed slot does not revive the old handle.
    TestBox* again = AddBox(*root, u"again", 0, 0);
    EXPECT_FALSE(boxHandle.IsValid());
    EXPECT_FALSE(movieHandle.IsValid());
    EXPECT_TRUE(again->GetHandle().IsValid());
}

TEST_F(InstanceMovieTest, TimelineChildrenAreRemovedOnlyWhenFrozen) {
    TestBox* timeline = AddBox(*root, u"t", 0, 0);
    // Index 0 is already a timeline record, so a plain RemoveChild leaves the child in place.
    timeline->SetRecordIndex(0);
    root->RemoveChild(u"t");
    EXPECT_EQ(root->Children().size(), 1u);
    // The frozen state that matters is the parent's, not that of the child being removed.
    root->SetFrozen(true);
    root->RemoveChild(u"t");
    EXPECT_TRUE(root->Children().empty());
}

TEST_F(InstanceMovieTest, EventsWithoutHandlerAreDiscardedAndLoadWaitsForOne) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    EXPECT_TRUE(movie->IsHandlerLoadPending()) << "started without a handler";
    WString label = u"go";
    EXPECT_TRUE(movie->QueueEvent(kMovieEventFrameLabel, &label));
    // Without a handler a load is refused by the queue, unlike the label above; the pending flag
    // carries it instead.
    EXPECT_FALSE(movie->QueueEvent(kMovieEventLoad));
    movie->DispatchEvents();
    EXPECT_TRUE(movie->GetEventQueue().empty());
    EXPECT_TRUE(movie->IsHandlerLoadPending()) << "kept through dispatches without a handler";

    RecordingHandler handler;
    movie->SetEventHandler(&handler);
    // The label is queued again because the first one was discarded. A single "label:go" in the
    // log confirms that it did not come back.
    movie->QueueEvent(kMovieEventFrameLabel, &label);
    movie->QueueEvent(kMovieEventFrameChanged);
    movie->QueueEvent(kMovieEventTimelineStop);
    movie->DispatchEvents();
    // The pending load is told after the queued events, although it has been waiting longer than
    // they have.
    EXPECT_EQ(handler.log, "label:go frame stop load ");
    movie->DispatchEvents();
    EXPECT_EQ(handler.log, "label:go frame stop load ") << "delivered once";

    // A queued load is delivered by the queue; the pending one is then not repeated.
    handler.log.clear();
    movie->QueueEvent(kMovieEventLoad);
    root->Update(0.01f);
    EXPECT_EQ(handler.log, "load update ");
    movie->SetEventHandler(nullptr);
    movie->QueueEvent(kMovieEventUpdate);
    // The handler is null already, yet setting null again must still leave the queue empty.
    movie->SetEventHandler(nullptr);
    EXPECT_TRUE(movie->GetEventQueue().empty()) << "clearing the handler drops the queue";
}

TEST_F(InstanceMovieTest, PausedMoviesDoNotUpdateTheirSubtree) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    Instance_Movie* inner = AddMovie(*movie, u"i");
    RecordingHandler handler;
    // The handler sits on the grandchild, so the log shows whether the pause stops the walk below
    // the paused movie.
    inner->SetEventHandler(&handler);
    movie->SetPausedRecursive(true);
    EXPECT_TRUE(inner->IsPaused());
    root->Update(0.01f);
    // Even the pending load is held back while the parent is paused.
    EXPECT_EQ(handler.log, "");
    movie->SetPausedRecursive(false);
    root->Update(0.01f);
    // The start's frame step is told too, then the update and the load.
    EXPECT_EQ(handler.log, "frame update load ");
}

TEST_F(InstanceMovieTest, BoundsSkipEffectsAndRenderWalksTheDrawList) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* effect = AddBox(*movie, u"fx", 500, 500);
    effect->SetKind(kInstanceEffect);
    // The box became an effect after it was placed, so the cached bounds are invalidated by hand
    // before they are read.
    Instance_Base::InvalidateTransform(effect, false);
    float l, t, r, b;
    movie->GetBounds(l, t, r, b, false);
    // Counting the effect at (500, 500) would push the right and bottom edges past 500; an
    // otherwise empty movie reports zero.
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, 0);

    TestBox* a = AddBox(*movie, u"a", 10, 0);
    TestBox* c = AddBox(*movie, u"c", 30, 0);
    a->SetOpacity(0.5f);
    movie->SetOpacity(0.5f);
    movie->SetPosition(100, 0);
    // The front is drawn last, so the order becomes fx, c, a. With c hidden, two entries remain,
    // and the effect is among them: it is left out of the bounds but still drawn.
    a->MoveToFront();
    c->SetVisible(false);
    root->Render(Matrix3::Identity(), 1.0f);
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0].name, u"fx");
    EXPECT_EQ(renders[1].name, u"a");
    // Opacity multiplies down the tree: 1.0 * 0.5 for the movie * 0.5 for the box = 0.25. The x
    // offset adds up in the same way, 100 + 10 = 110.
    EXPECT_FLOAT_EQ(renders[1].opacity, 0.25f);
    EXPECT_FLOAT_EQ(renders[1].world.m[6], 110);

    renders.clear();
    // The box keeps its own visible flag; hiding the parent alone is enough to stop the walk.
    movie->SetVisible(false);
    root->Render(Matrix3::Identity(), 1.0f);
    EXPECT_TRUE(renders.empty());
}

TEST_F(InstanceMovieTest, CullableMoviesOffScreenAreSkipped) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    AddBox(*movie, u"a", 0, 0);
    // The positions lie on both sides of the screen's edges. At (1020, 760) a corner of the box
    // still shows, while x = 1025 or y = 769 puts it wholly outside, as does x = -10.5 on the
    // left.
    const struct {
        float x, y;
        bool drawn;
    } cases[] = {{0, 0, true}, {-10.5f, 0, false}, {1020, 760, true}, {1025, 0, false}, {0, 769, false}};
    for (const auto& c : cases) {
        // Boxes only append to this log, so it is emptied to judge each position by its own
        // render.
        renders.clear();
        movie->SetPosition(c.x, c.y);
        root->Render(Matrix3::Identity(), 1.0f);
        EXPECT_EQ(!renders.empty(), c.drawn) << c.x << "," << c.y;
    }
}

TEST_F(InstanceMovieTest, CloneCopiesDisplayStateAndChildrenInDrawOrder) {
    Instance_Movie* source = AddMovie(*root, u"src");
    source->SetPosition(7, 8);
    source->SetOpacity(0.3f);
    source->SetFrozen(true);
    AddBox(*source, u"a", 1, 0);
    AddBox(*source, u"b", 2, 0);
    // Makes the two orders differ: Children() stays a, b while the draw list becomes b, a. A clone
    // that simply copied children in creation order would fail the checks below.
    source->Children()[0]->MoveToFront();
    auto* clone = root->CreateCloneInstance(source->GetHandle(), u"copy").GetMovie<Instance_Movie>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetLocalX(), 7);
    EXPECT_FLOAT_EQ(clone->GetOpacityValue(), 0.3f);
    EXPECT_TRUE(clone->IsFrozen());
    ASSERT_EQ(clone->DrawList().size(), 2u);
    EXPECT_EQ(clone->DrawList()[0]->GetName(), u"b");
    EXPECT_EQ(clone->DrawList()[1]->GetName(), u"a");
    // The child at x = 1 is "a", so the clone keeps the creation order apart from the draw order.
    EXPECT_EQ(clone->Children()[0]->GetLocalX(), 1);
    EXPECT_FALSE(root->CreateCloneInstance(InstanceHandle(), u"none").IsValid());
}

TEST_F(InstanceMovieTest, RecursiveSettersReachDescendants) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    Instance_Movie* inner = AddMovie(*movie, u"i");
    TestBox* box = AddBox(*inner, u"b", 0, 0);
    TestBox* fx = AddBox(*movie, u"fx1", 0, 0);
    fx->SetKind(kInstanceEffect);
    // Everything is set after the tree is built, so the values can reach the descendants only by
    // recursion, not by inheritance at creation.
    root->SetMaterial(eMaterialAdditive);
    root->SetAllowFiltering(false);
    root->SetDropShadow(1, 2, 0xff112233);
    root->SetPlayingRecursive(true);
    root->SetReverseRecursive(true);
    EXPECT_EQ(box->GetMaterial(), uint32_t(eMaterialAdditive));
    EXPECT_FALSE(box->GetAllowFiltering());
    EXPECT_EQ(box->GetDropShadowColor(), 0xff112233u);
    EXPECT_TRUE(inner->IsPlaying());
    EXPECT_TRUE(inner->IsReverse());
    // Part of the name is enough: "fx" finds "fx1".
    movie->HideEffects(u"fx");
    EXPECT_FALSE(fx->IsVisible());
    movie->DeleteAllParticles();
    // Only the movie "i" is left; the effect has gone from the list without waiting for an Update.
    EXPECT_EQ(movie->Children().size(), 1u);
}

TEST_F(InstanceMovieTest, ASiblingRemovedDuringTheUpdateLoopIsSkippedAndDeletedAfterIt) {
    // Changes root's child list from inside a callback, while root is still walking that list.
    class RemoveSibling : public IInstanceEventHandler {
    public:
        void OnUpdate(InstanceHandle) override {
            if (parent) parent->RemoveChild(u"b");
        }
        Instance_Movie* parent = nullptr;
    } remover;
    remover.parent = root.get();
    Instance_Movie* a = AddMovie(*root, u"a");
    Instance_Movie* b = AddMovie(*root, u"b");
    // Gives b a subtree, so that more than a single leaf is detached in the middle of the loop.
    AddBox(*b, u"inner", 0, 0);
    RecordingHandler bHandler;
    a->SetEventHandler(&remover);
    b->SetEventHandler(&bHandler);
    root->Update(0.01f);
    // a was created first and is updated first, so its callback runs before b's turn. The load
    // that b still had pending is never delivered.
    EXPECT_EQ(bHandler.log, "unload ") << "b was removed before its turn and not updated";
    EXPECT_FALSE(root->HasChild(u"b"));
    // The same Update that saw the removal also empties the list, once its loop is over.
    EXPECT_EQ(root->PendingDeletionCount(), 0u);
    EXPECT_EQ(a->GetPath(), u"root.a");
}
