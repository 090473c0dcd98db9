/*
 * Tests the life of a resource in the manager: registration under a key, reference counts,
 * loading, purging, persistence, and the release and restoring of device objects. The fixture
 * registers fake resources that count their loads, unloads and deletions in a shared tally, and it
 * moves the frame count by hand. Keys reach Acquire through the scratch buffer, which must be
 * filled just before the call. Tests look at resources through Peek(), since a normal
 * GetResource() loads them and marks them as used.
 */
#include "engine/core/resources/ResourceManager.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/resources/IRenderedFrames.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace TolvEngine;

namespace {

// The render manager's frame count, moved by the test.
class Frames : public IRenderedFrames {
public:
    uint32_t GetRenderedFrameCount() const override { return count; }
    uint32_t count = 0;
};

// What happened to the resources of a test, kept past their deletion.
struct Tally {
    int loads = 0;
    int unloads = 0;
    int deleted = 0;
};

class FakeResource : public ResourceBase {
public:
    // With `reloadable` false the manager loads the resource at registration; otherwise the first
    // use does it. `loadWorks` false makes each load fail.
    FakeResource(Tally& tally, bool reloadable, uint32_t keep = kDefaultKeepTime, bool loadWorks = true)
        : tally(tally), reloadable(reloadable), keep(keep), loadWorks(loadWorks) {}
    ~FakeResource() override { ++tally.deleted; }
    uint64_t GetMemorySize() const override { return 4; }
    bool IsLoaded() const override { return loaded; }
    uint32_t GetKeepTime() const override { return keep; }
    bool CanReload() const override { return reloadable; }
    void Unload() override {
        ++tally.unloads;
        loaded = false;
    }
    bool Load() override {
        // Counts attempts, so failed loads are included.
        ++tally.loads;
        loaded = loadWorks;
        return loadWorks;
    }
    // The result tells the manager whether there is something to restore later. hasDeviceObject
    // stays set, so each further call counts as another release.
    bool ReleaseDeviceObject() override {
        if (!hasDeviceObject) return false;
        ++releases;
        return true;
    }

    Tally& tally;
    bool hasDeviceObject = false;
    int releases = 0;
    bool reloadable;
    uint32_t keep;
    bool loadWorks;
    bool loaded = false;
};

void SetScratch(const WString& key) {
    char16_t* buffer = ReserveScratchKey(key.size());
    // Copies the terminator as well, although the buffer was reserved with the length alone:
    // ReserveScratchKey has to leave room for one more character than asked.
    std::memcpy(buffer, key.c_str(), (key.size() + 1) * sizeof(char16_t));
}

class ResourceManagerTest : public ::testing::Test {
protected:
    // Registers a resource under a key the way texture and sound creators do.
    uint32_t Acquire(const WString& key, bool reloadable = true, uint32_t keep = ResourceBase::kDefaultKeepTime) {
        SetScratch(key);
        // The key is not an argument, because Acquire reads it from the scratch buffer. The lambda
        // makes the resource if the key is new.
        return manager.Acquire([&] { return std::make_unique<FakeResource>(tally, reloadable, keep); });
    }
    // The `true` asks for a look without use: nothing is loaded and the last-use frame stays. The
    // cast holds because the tests register no other resource type.
    FakeResource* Peek(uint32_t id) { return static_cast<FakeResource*>(manager.GetResource(id, true)); }

    Frames frames;
    Tally tally;
    // Declared last and so destroyed first: resources that go with the manager still write to
    // `tally`.
    ResourceManager manager{&frames};
};

TEST_F(ResourceManagerTest, OneResourcePerKeyWithReferenceCounts) {
    const uint32_t a = Acquire(u"wall.png_dximg");
    const uint32_t b = Acquire(u"wall.png_dximg");
    EXPECT_EQ(a, b);
    EXPECT_EQ(manager.ResourceCount(), 1u);
    EXPECT_EQ(Peek(a)->GetRefCount(), 2);
    EXPECT_EQ(Peek(a)->GetKey(), u"wall.png_dximg");
    EXPECT_EQ(Peek(a)->GetOwner(), &manager);

    manager.Release(a);
    EXPECT_NE(Peek(a), nullptr);
    // Also shows that the second Acquire made no spare object, since throwing one away would have
    // counted here.
    EXPECT_EQ(tally.deleted, 0);
    manager.Release(a);
    EXPECT_EQ(Peek(a), nullptr);
    EXPECT_EQ(tally.deleted, 1);
    EXPECT_FALSE(manager.HasName(u"wall.png_dximg"));
    EXPECT_EQ(manager.ReloadableCount(), 0u);
    manager.Release(a); // gone: nothing
    manager.Release(999);
}

TEST_F(ResourceManagerTest, IdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(Acquire(u"a"), 1u);
    EXPECT_EQ(Acquire(u"b"), 2u);
    manager.Release(2);
    // Id 2 is free again, but a holder of the old id must not reach the new resource, so the key
    // gets 3.
    EXPECT_EQ(Acquire(u"b"), 3u);
    EXPECT_EQ(manager.FindByName(u"b"), 3u);
    // 0 stands for "no resource", which is why ids start at 1.
    EXPECT_EQ(manager.FindByName(u"missing"), 0u);
}

TEST_F(ResourceManagerTest, NonReloadableLoadsAtOnceAndAFailedLoadGivesZero) {
    const uint32_t good = manager.Register(std::make_unique<FakeResource>(tally, false));
    EXPECT_NE(good, 0u);
    EXPECT_TRUE(Peek(good)->IsLoaded());
    EXPECT_EQ(tally.loads, 1);

    auto bad = std::make_unique<FakeResource>(tally, false, 35, false);
    // Register takes the key from the resource itself, not from the scratch buffer, so it has to
    // be set beforehand.
    bad->SetKey(u"broken_sound");
    EXPECT_EQ(manager.Register(std::move(bad)), 0u);
    EXPECT_EQ(tally.deleted, 1);
    EXPECT_FALSE(manager.HasName(u"broken_sound"));
    EXPECT_EQ(manager.Register(std::make_unique<FakeResource>(tally, false)), good + 1) << "the failure used no id";
    EXPECT_EQ(manager.Register(nullptr), 0u);
}

TEST_F(ResourceManagerTest, ReloadableLoadsOnUseAndPeekLeavesItAlone) {
    const uint32_t id = Acquire(u"tex");
    EXPECT_FALSE(Peek(id)->IsLoaded()) << "not loaded at registration";
    // Moved away from 0, so that a last-use frame wrongly stamped by Peek() could be told from the
    // initial value.
    frames.count = 7;
    EXPECT_FALSE(Peek(id)->IsLoaded());
    EXPECT_EQ(Peek(id)->GetLastUseFrame(), 0u);
    ResourceBase* r = manager.GetResource(id);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsLoaded());
    EXPECT_EQ(r->GetLastUseFrame(), 7u);
    EXPECT_EQ(manager.GetResource(12345), nullptr);
}

TEST_F(ResourceManagerTest, AFailedOnDemandLoadStillReturnsTheResource) {
    SetScratch(u"gone.png_dximg");
    const uint32_t id = manager.Acquire([&] { return std::make_unique<FakeResource>(tally, true, 35, false); });
    ResourceBase* r = manager.GetResource(id);
    // Callers cannot take a non-null pointer as proof of a successful load; they have to ask
    // IsLoaded().
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsLoaded());
}

TEST_F(ResourceManagerTest, PurgeUnloadsAfterTheKeepTime) {
    const uint32_t kept = Acquire(u"kept");
    const uint32_t dropped = Acquire(u"dropped");
    const uint32_t sound = Acquire(u"music_sound", true, ResourceBase::kKeepForever);
    const uint32_t fixed = manager.Register(std::make_unique<FakeResource>(tally, false));
    // Registration alone loads nothing reloadable, so each is used once to give the purge
    // something to unload. The uses one frame apart put the two on either side of the limit:
    // exactly 35 unused frames still keep a resource.
    frames.count = 100;
    manager.GetResource(dropped);
    manager.GetResource(sound);
    frames.count = 101;
    manager.GetResource(kept);

    frames.count = 136; // dropped: unused for 36 frames; kept: 35
    manager.PurgeUnused();
    EXPECT_TRUE(Peek(kept)->IsLoaded());
    EXPECT_FALSE(Peek(dropped)->IsLoaded());
    EXPECT_TRUE(Peek(fixed)->IsLoaded()) << "resources that cannot reload stay";
    // The Peek() calls above did not count as use, so `kept` was last used in frame 101 and is now
    // long overdue.
    frames.count = 1'000'000;
    manager.PurgeUnused();
    EXPECT_TRUE(Peek(sound)->IsLoaded()) << "never purged";
    EXPECT_FALSE(Peek(kept)->IsLoaded());
    EXPECT_EQ(manager.ResourceCount(), 4u) << "unloaded resources stay registered";

    EXPECT_TRUE(manager.GetResource(dropped)->IsLoaded()) << "used again: loaded again";
}

TEST_F(ResourceManagerTest, PersistentPrefixes) {
    const uint32_t before = Acquire(u"particles_particles_spark.png_dximg");
    const uint32_t other = Acquire(u"ui_button.png_dximg");
    // Applies to resources already registered as well: a match is marked persistent and loaded at
    // once.
    manager.AddPersistentPrefix(u"particles_particles");
    EXPECT_TRUE(Peek(before)->IsPersistent());
    EXPECT_TRUE(Peek(before)->IsLoaded());
    EXPECT_FALSE(Peek(other)->IsPersistent());

    const uint32_t after = Acquire(u"particles_particles_smoke.png_dximg");
    EXPECT_TRUE(Peek(after)->IsPersistent());
    EXPECT_TRUE(Peek(after)->IsLoaded()) << "loaded at registration";
    EXPECT_FALSE(Peek(Acquire(u"Particles_particles_x"))->IsPersistent()) << "case-sensitive";

    const int loads = tally.loads;
    manager.AddPersistentPrefix(u"particles_particles"); // known: nothing
    EXPECT_EQ(tally.loads, loads);

    frames.count = 10'000;
    manager.PurgeUnused();
    EXPECT_TRUE(Peek(after)->IsLoaded());
    manager.Release(after);
    // One Acquire and two releases: the count must end at 0 and not below.
    manager.Release(after);
    EXPECT_NE(Peek(after), nullptr) << "persistent resources are never deleted by Release";
    EXPECT_EQ(Peek(after)->GetRefCount(), 0);
}

TEST_F(ResourceManagerTest, ReleasingAReplacedKeyKeepsTheNewerName) {
    // Two resources registered directly under one key: the name leads to the later.
    auto first = std::make_unique<FakeResource>(tally, true);
    first->SetKey(u"k");
    auto second = std::make_unique<FakeResource>(tally, true);
    second->SetKey(u"k");
    const uint32_t a = manager.Register(std::move(first));
    const uint32_t b = manager.Register(std::move(second));
    EXPECT_EQ(manager.FindByName(u"k"), b);
    // Release may remove the name only if it still leads to the released resource; here it already
    // leads to `b`.
    manager.Release(a);
    EXPECT_EQ(manager.FindByName(u"k"), b);
}

TEST_F(ResourceManagerTest, LoadingOnDemandIsNotCaughtUpAsGameTime) {
    // The clock is a local that the platform layer points to. The inner block ends the timer while
    // this clock is still set, and the clock is taken out again before it goes out of scope.
    platform::ManualClock clock{600'000};
    platform::SetClock(&clock);
    {
        FrameTimer frameTimer;
        frameTimer.Init();
        const uint32_t id = Acquire(u"slow");
        clock.Advance(frameTimer.Period() * 5); // the load took five periods
        // Stands for the end of the slow load: the manager has to make the timer start counting
        // from here. Otherwise the five periods would be due at once as missed updates.
        manager.GetResource(id);
        clock.Advance(frameTimer.Period());
        frameTimer.Poll();
        // Exactly one period after the load is not enough; the update falls due one tick later.
        EXPECT_FALSE(frameTimer.IsUpdateDue());
        clock.Advance(1);
        frameTimer.Poll();
        EXPECT_TRUE(frameTimer.IsUpdateDue());
    }
    platform::SetClock(nullptr);
}

TEST_F(ResourceManagerTest, ShutdownDeletesEverything) {
    Acquire(u"a");
    Acquire(u"b");
    // Makes one resource persistent, because Shutdown must delete those too, although Release does
    // not.
    manager.AddPersistentPrefix(u"a");
    manager.Shutdown();
    EXPECT_EQ(tally.deleted, 2);
    EXPECT_EQ(manager.ResourceCount(), 0u);
    EXPECT_FALSE(manager.HasName(u"a"));
    EXPECT_TRUE(manager.RestoreDeviceResources());
}

TEST(ScratchKey, GrowsOnlyWhenTooSmall) {
    char16_t* small = ReserveScratchKey(100);
    small[0] = u'x';
    small[1] = u'\0';
    // Same buffer, same content: a smaller request must not clear the key, as the next line
    // checks.
    EXPECT_EQ(ReserveScratchKey(10), small) << "big enough: kept";
    EXPECT_EQ(std::u16string(GetScratchKey()), u"x");
    // Terminated at once, because the larger buffer need not hold a valid string yet.
    ReserveScratchKey(1000)[0] = u'\0';
    EXPECT_EQ(std::u16string(GetScratchKey()), u"");
    FreeScratchKey();
    // After freeing, the key reads as an empty string and not as a null pointer, so callers can
    // use it without a check.
    EXPECT_EQ(std::u16string(GetScratchKey()), u"");
}

} // namespace

TEST_F(ResourceManagerTest, LoadedResourcesLetTheirDeviceObjectsGoAndThoseAreRestored) {
    const uint32_t texture = Acquire(u"texture");
    const uint32_t plain = Acquire(u"plain");
    const uint32_t idle = Acquire(u"idle");
    manager.GetResource(texture);
    manager.GetResource(plain);
    Peek(texture)->hasDeviceObject = true;
    Peek(idle)->hasDeviceObject = true; // not loaded: nothing to let go
    manager.ReleaseDeviceObjects();
    // The object is released again, hence the two releases, but the resource may stand in the
    // restore list just once.
    manager.ReleaseDeviceObjects(); // noted once
    EXPECT_EQ(Peek(texture)->releases, 2);
    EXPECT_EQ(Peek(idle)->releases, 0);
    // The tally is shared by the three resources, so one more load after the restore means that
    // one resource alone was loaded.
    const int loads = tally.loads;
    EXPECT_TRUE(manager.RestoreDeviceResources());
    EXPECT_EQ(tally.loads, loads + 1) << "only the noted resource loads again";
    EXPECT_TRUE(manager.RestoreDeviceResources());
    EXPECT_EQ(tally.loads, loads + 1) << "the list was emptied";
    (void)plain;
}
