/*
 * Exercises the table that hands out handles for objects, and the casts and lookups made through
 * those handles. A handle carries an id, a slot index and its table, and it reaches an object only
 * while these agree with the table's entry, so old copies go dead even after their slot is filled
 * again. The tests add objects, keep copies of the handles, remove or reuse entries, and then look
 * through the old copies. Fake instances supply the type, the mouse flag and the child lookup that
 * the casts and the event handler ask for.
 */
#include "engine/scene/HandleTable.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceEvents.h"
#include "engine/scene/InstanceHandle.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TolvEngine;

namespace {

// Stands in for a scene instance in the instance table.
class FakeInstance : public IHandleTarget {
public:
    explicit FakeInstance(int32_t type) : type(type) {}
    virtual ~FakeInstance() = default;
    int32_t GetInstanceType() const override { return type; }
    bool GetEatingMouseFlag() const override { return eatsMouse; }
    // Keeps the path it was asked for, so a test can tell a lookup that found nothing from one
    // that never reached the instance.
    InstanceHandle FindChildByName(const char16_t* path) override {
        lastPath = path;
        return child;
    }

    int32_t type;
    bool eatsMouse = false;
    InstanceHandle child;
    std::u16string lastPath;
};

class FakeMovie : public FakeInstance {
public:
    FakeMovie() : FakeInstance(kInstanceMovie) {}
};

// The table takes pointers of unrelated types, plain ints in some tests, so the instance is first
// converted to the IHandleTarget base, the type in which GetTarget is meant to give it back.
InstanceHandle AddInstance(HandleTable& table, FakeInstance& instance) {
    return table.Add(static_cast<IHandleTarget*>(&instance), kHandleKindInstance);
}

TEST(HandleTable, FirstAddAndSlotReuse) {
    HandleTable table;
    // The table does not own what it holds: these objects are locals, and Remove only ends the
    // entry.
    int a = 0, b = 0;
    const InstanceHandle first = table.Add(&a, kHandleKindInstance);
    EXPECT_EQ(first.GetId(), 1);
    EXPECT_EQ(first.GetIndex(), 0u);
    EXPECT_EQ(first.GetTable(), &table);
    EXPECT_TRUE(first.IsValid());

    const InstanceHandle copy = first;
    table.Remove(first);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.GetObject(), nullptr);

    // Slot 0 is used again but the id moves on from 1 to 2. That difference in id is what keeps
    // the old copy from matching the new entry.
    const InstanceHandle second = table.Add(&b, kHandleKindInstance);
    EXPECT_EQ(second.GetIndex(), 0u);
    EXPECT_EQ(second.GetId(), 2);
    EXPECT_FALSE(copy.IsValid()) << "the old handle must not reach the new object in its slot";
    EXPECT_EQ(second.GetObject(), &b);
}

TEST(HandleTable, FreedSlotsAreReusedLastFreedFirst) {
    HandleTable table;
    int objects[3] = {};
    std::vector<InstanceHandle> handles;
    for (int& o : objects) handles.push_back(table.Add(&o, kHandleKindSound));
    // Freeing slot 0 and then slot 2 makes the next adds take 2, then 0. With no free slot left,
    // the third add opens slot 3.
    table.Remove(handles[0]);
    table.Remove(handles[2]);
    EXPECT_EQ(table.Add(&objects[0], kHandleKindSound).GetIndex(), 2u);
    EXPECT_EQ(table.Add(&objects[0], kHandleKindSound).GetIndex(), 0u);
    EXPECT_EQ(table.Add(&objects[0], kHandleKindSound).GetIndex(), 3u);
}

TEST(HandleTable, GrowthKeepsHandlesValid) {
    HandleTable table;
    // Sized before any address is taken, because a vector that grew later would move the ints and
    // spoil the comparison with the stored pointers.
    std::vector<int> objects(17);
    std::vector<InstanceHandle> handles;
    for (int& o : objects) handles.push_back(table.Add(&o, kHandleKindInstance));
    EXPECT_EQ(table.Count(), 17u);
    // The seventeenth entry does not fit in 16 slots, so the capacity stands at 32 by now. Handles
    // hold an index and not an address of an entry, so they survive the growth.
    EXPECT_EQ(table.Capacity(), 32u);
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_TRUE(handles[i].IsValid());
        EXPECT_EQ(handles[i].GetObject(), &objects[i]);
    }
}

TEST(HandleTable, RemovingTwiceFreesTheSlotOnce) {
    HandleTable table;
    int a = 0, b = 0, c = 0;
    const InstanceHandle h = table.Add(&a, kHandleKindInstance);
    table.Remove(h);
    // If the second call freed slot 0 again, the two adds below could both receive it and one
    // object would replace the other.
    table.Remove(h);
    EXPECT_EQ(table.FreeCount(), 1u);
    const InstanceHandle hb = table.Add(&b, kHandleKindInstance);
    const InstanceHandle hc = table.Add(&c, kHandleKindInstance);
    EXPECT_NE(hb.GetIndex(), hc.GetIndex());
    EXPECT_EQ(hb.GetObject(), &b);
    EXPECT_EQ(hc.GetObject(), &c);
}

TEST(HandleTable, ForeignAndForgedHandlesDoNothing) {
    HandleTable table, other;
    int a = 0;
    const InstanceHandle h = table.Add(&a, kHandleKindInstance);
    // Carries the id and index of a live entry but names the other table, which is empty. Neither
    // table may act on it: one has no such entry, the other is not the table the handle names.
    const InstanceHandle foreign(h.GetId(), h.GetIndex(), &other);
    other.Remove(foreign);
    table.Remove(foreign);
    EXPECT_TRUE(h.IsValid());
    EXPECT_FALSE(foreign.IsValid());
    EXPECT_FALSE(InstanceHandle(h.GetId(), 5, &table).IsValid()) << "index past the slot count";
    EXPECT_FALSE(InstanceHandle(0, 0, &table).IsValid()) << "id 0 names nothing";
}

TEST(HandleTable, FindByObjectSeesOnlyLiveSoundEntries) {
    HandleTable table;
    int channel = 0;
    // The same address goes in twice under different kinds. The instance entry is passed over, so
    // the search finds something only while the sound entry lives.
    table.Add(&channel, kHandleKindInstance);
    EXPECT_TRUE(table.FindByObject(&channel).IsEmpty());
    const InstanceHandle sound = table.Add(&channel, kHandleKindSound);
    EXPECT_EQ(table.FindByObject(&channel), sound);
    table.Remove(sound);
    EXPECT_TRUE(table.FindByObject(&channel).IsEmpty());
}

TEST(InstanceHandle, EmptyHandleResolvesToNothing) {
    const InstanceHandle empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetTarget(), nullptr);
    EXPECT_EQ(empty.GetMovie<FakeMovie>(), nullptr);
    EXPECT_TRUE(empty.AsMovie().IsEmpty());
    EXPECT_TRUE(empty.AsImage().IsEmpty());
    EXPECT_TRUE(empty.AsText().IsEmpty());
    EXPECT_TRUE(empty.AsEffect().IsEmpty());
    EXPECT_TRUE(empty.GetChildByName(u"a.b").IsEmpty());
}

TEST(InstanceHandle, CastsCheckTheInstanceType) {
    HandleTable table;
    FakeMovie movie;
    FakeInstance image(kInstanceImage), text(kInstanceText), effect(kInstanceEffect);
    const InstanceHandle hm = AddInstance(table, movie), hi = AddInstance(table, image),
                         ht = AddInstance(table, text), he = AddInstance(table, effect);

    struct Case {
        InstanceHandle handle;
        bool movie, image, text, effect;
    };
    const Case cases[] = {
        {hm, true, false, false, false},
        {hi, false, true, false, false},
        {ht, false, false, true, false},
        {he, false, false, false, true},
    };
    for (const Case& c : cases) {
        // A cast that fits returns the same handle and one that does not returns an empty handle,
        // so comparing the result with the input covers both outcomes in one line.
        EXPECT_EQ(c.handle.AsMovie() == c.handle, c.movie);
        EXPECT_EQ(c.handle.AsImage() == c.handle, c.image);
        EXPECT_EQ(c.handle.AsText() == c.handle, c.text);
        EXPECT_EQ(c.handle.AsEffect() == c.handle, c.effect);
        EXPECT_EQ(c.handle.AsMovie().IsEmpty(), !c.movie);
    }
    EXPECT_EQ(hm.GetMovie<FakeMovie>(), &movie);
    EXPECT_EQ(hi.GetMovie<FakeMovie>(), nullptr) << "an image is not a movie";

    // Starts out holding another valid handle, so a write on the failed cast would be noticed.
    InstanceHandle destination = he;
    InstanceHandle::CastToType(hm, kInstanceImage, destination);
    EXPECT_EQ(destination, he) << "a wrong type leaves the destination as it was";
    InstanceHandle::CastToType(hm, kInstanceMovie, destination);
    EXPECT_EQ(destination, hm);

    table.Remove(hm);
    EXPECT_TRUE(hm.AsMovie().IsEmpty()) << "a stale handle casts to nothing";
}

TEST(InstanceHandle, EntriesOfOtherKindsAreNotInstances) {
    HandleTable table;
    FakeMovie movie;
    // The same object entered as a timer: must not be read as an instance.
    const InstanceHandle timer = table.Add(static_cast<IHandleTarget*>(&movie), kHandleKindFrameTimer);
    EXPECT_TRUE(timer.IsValid());
    // The entry is alive, but its kind is not the instance kind, so the handle refuses to read the
    // pointer as an instance. GetObject with a kind applies the same check to whichever kind the
    // caller names.
    EXPECT_EQ(timer.GetTarget(), nullptr);
    EXPECT_TRUE(timer.AsMovie().IsEmpty());
    EXPECT_TRUE(timer.GetChildByName(u"x").IsEmpty());
    EXPECT_NE(timer.GetObject(kHandleKindFrameTimer), nullptr);
    EXPECT_EQ(timer.GetObject(kHandleKindSound), nullptr);
}

TEST(InstanceHandle, GetChildByNameAsksMoviesOnly) {
    HandleTable table;
    FakeMovie movie, child;
    FakeInstance image(kInstanceImage);
    const InstanceHandle hm = AddInstance(table, movie), hc = AddInstance(table, child),
                         hi = AddInstance(table, image);
    movie.child = hc;
    // The image has a child to offer as well, so an empty result below comes from the type check
    // and not from a lacking child.
    image.child = hc;
    EXPECT_EQ(hm.GetChildByName(u"panel.button"), hc);
    // The dotted path reaches the movie whole; the handle does not split it.
    EXPECT_EQ(movie.lastPath, u"panel.button");
    EXPECT_TRUE(hi.GetChildByName(u"panel").IsEmpty());
    EXPECT_TRUE(image.lastPath.empty());
    table.Remove(hm);
    EXPECT_TRUE(hm.GetChildByName(u"panel.button").IsEmpty());
}

TEST(IInstanceEventHandler, DefaultsFollowTheMoviesEatingFlag) {
    HandleTable table;
    FakeMovie movie;
    const InstanceHandle h = AddInstance(table, movie);
    IInstanceEventHandler handler;
    EXPECT_FALSE(handler.IsEatingMouse(h));
    movie.eatsMouse = true;
    EXPECT_TRUE(handler.IsEatingMouse(h));
    // The other defaults do nothing; they must be callable with a stale handle.
    table.Remove(h);
    EXPECT_FALSE(handler.IsEatingMouse(h));
    // Nothing is compared here: the calls pass if they return without touching the removed
    // instance.
    handler.OnMouseDown(h, kMouseLeft);
    handler.OnFrameLabel(h, u"label");
    handler.OnChar(h, u'a');
}

} // namespace

namespace {

TEST(HandleTableLifetime, AHandleThatOutlivesItsTableNamesNothing) {
    int object = 0;
    TolvEngine::InstanceHandle handle;
    {
        TolvEngine::HandleTable table;
        // The handle is declared outside the block, so the table is destroyed first and the checks
        // below run on a handle whose table no longer exists.
        handle = table.Add(&object, TolvEngine::kHandleKindSound);
        EXPECT_TRUE(handle.IsValid());
        EXPECT_EQ(handle.GetObject(), &object);
    }
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_EQ(handle.GetObject(TolvEngine::kHandleKindSound), nullptr);
}

} // namespace
