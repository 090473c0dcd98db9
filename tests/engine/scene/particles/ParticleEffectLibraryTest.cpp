#include "engine/scene/particles/ParticleEffectLibrary.h"

#include "ParticleTestSupport.h"
#include "engine/core/PathUtil.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleFamily.h"
#include "engine/scene/particles/RPfxActions.h"
#include "engine/core/random/Random.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace TolvEngine;

namespace {

// Effect files from memory first, else from the game's input folder; counts
// every read so that reloading can be seen.
class LibraryTest : public testing::Test {
protected:
    LibraryTest()
        : m_cache([this](const WString& name, std::vector<uint8_t>& content) {
              ++reads[name];
              auto it = files.find(name);
              std::string bytes;
              if (it != files.end()) {
                  bytes = it->second;
              } else {
                  std::ifstream in(std::string(TOLV_SOURCE_DIR) + "/data/game/input/" +
                                   ToSystemPath(name), std::ios::binary);
                  if (!in) return false;
                  std::stringstream s;
                  s << in.rdbuf();
                  bytes = s.str();
              }
              content.assign(bytes.begin(), bytes.end());
              return true;
          }) {
        SeedRandomTable(7);
    }

    ParticleEffectLibrary& Library() { return m_images.Library(); }

    std::map<WString, std::string> files;
    std::map<WString, int> reads;

private:
    XmlDocumentCache m_cache;
    particletest::FakeImages m_images;
};

TEST_F(LibraryTest, LoadsTheFindItemEffect) {
    ASSERT_TRUE(Library().Load(u"zpk6_find_item"));
    EXPECT_TRUE(Library().IsLoaded(u"ZPK6_Find_Item"));
    const ParticleEffect* effect = Library().FindTemplate(u"zpk6_find_item");
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->GetFamilies().size(), 2u);
    const ParticleFamily* spark = effect->FindFamily(u"SPARK");
    ASSERT_NE(spark, nullptr);
    EXPECT_FLOAT_EQ(spark->GetLifetime(), 0.8f);
    EXPECT_EQ(spark->GetRegX(), 8);
    EXPECT_TRUE(spark->IsAdditive()); // absent: additive
    EXPECT_FALSE(spark->IsAutoEmit());
    ASSERT_EQ(spark->GetImages().size(), 1u);
    EXPECT_EQ(spark->GetImages()[0].name, u"particle_star");
    EXPECT_EQ(spark->GetCreationStage().actions.size(), 2u);
    // Timed items at 0 (layers 0 to 2) and 0.4 (layer 3): two stages.
    ASSERT_EQ(spark->GetStages().size(), 2u);
    EXPECT_EQ(spark->GetStages()[0]->actions.size(), 3u);
    EXPECT_EQ(spark->GetStages()[1]->actions.size(), 4u);
    EXPECT_FLOAT_EQ(spark->GetStages()[1]->actions[3]->GetStartTime(), 0.4f);
    EXPECT_EQ(effect->FindAutoEmitFamily(), effect->GetFamilies()[0]);
    EXPECT_EQ(effect->GetLiveCount(), 0u); // templates hold no particles
}

TEST_F(LibraryTest, RunningCopyHasItsRootAndBursts) {
    ASSERT_TRUE(Library().Load(u"zpk6_find_item"));
    std::unique_ptr<ParticleEffect> running = Library().CreateEffect(u"Zpk6_find_item");
    ASSERT_NE(running, nullptr);
    // The root is born while the families after its own are not copied yet,
    // so its emitter finds nothing to emit at birth.
    EXPECT_EQ(running->GetLiveCount(), 1u);
    ParticleFamily* burst = running->GetFamilies()[0];
    const ParticleRef& root = burst->GetRootParticle();
    ASSERT_TRUE(root.IsAlive());
    // Its first application afterwards: one burst of 12 to 15 sparks (16 only
    // on the highest draws), none while the next burst is not due.
    Effects::RPfxActionBase* emitter = burst->GetStages()[0]->actions[0];
    emitter->Apply(*root.particle, 0.0f, 0.0f);
    const uint32_t live = running->GetLiveCount();
    EXPECT_GE(live, 13u);
    EXPECT_LE(live, 17u);
    root.particle->age = 0.05f;
    emitter->Apply(*root.particle, 0.05f, 0.05f);
    EXPECT_EQ(running->GetLiveCount(), live);

    const ParticleFamily* spark = running->FindFamily(u"spark");
    EXPECT_EQ(spark->GetStages()[0]->particles.GetCount() + 1, live);
    // Creation actions ran: the colour set with range 255, the emitter's position.
    const Particle* p = spark->GetStages()[0]->particles.GetFirst();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->green, 230.0f / 255.0f);
    EXPECT_TRUE(p->IsEmitterAlive());
    EXPECT_NE(spark->FindActionByLabel(u"COLOR"), nullptr);
    EXPECT_EQ(running->GetOwner(), InstanceHandle());
}

TEST_F(LibraryTest, FamilyImageListReplacesTheImages) {
    ASSERT_TRUE(Library().Load(u"zpk6_sparkle_trail"));
    const ParticleFamily* dot = Library().FindTemplate(u"zpk6_sparkle_trail")->FindFamily(u"Dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_FALSE(dot->IsAdditive());
    ASSERT_EQ(dot->GetImages().size(), 3u);
    EXPECT_EQ(dot->GetImages()[2].name, u"particle_dot_c");
    // The family action is not one of the family's actions.
    EXPECT_EQ(dot->GetActions().size(), 2u);
}

TEST_F(LibraryTest, LoadingAgainReadsAgainAndReplaces) {
    files[u"effects\\Pulse.xml"] = "<a><ParticleEffect><Template name=\"One\"/></ParticleEffect></a>";
    ASSERT_TRUE(Library().Load(u"Pulse"));
    files[u"effects\\Pulse.xml"] =
        "<a><ParticleEffect><Template name=\"One\"/><Template name=\"Two\"/></ParticleEffect></a>";
    ASSERT_TRUE(Library().Load(u"Pulse"));
    EXPECT_EQ(reads[u"effects\\Pulse.xml"], 2);
    EXPECT_EQ(Library().FindTemplate(u"pulse")->GetFamilies().size(), 2u);
}

TEST_F(LibraryTest, BadFilesGiveNoEffect) {
    files[u"effects\\noelement.xml"] = "<a><Other/></a>";
    files[u"effects\\broken.xml"] = "<a><ParticleEffect>";
    EXPECT_FALSE(Library().Load(u"noelement"));
    EXPECT_FALSE(Library().Load(u"broken"));
    EXPECT_FALSE(Library().Load(u"missing"));
    EXPECT_FALSE(Library().IsLoaded(u"noelement"));
    EXPECT_EQ(Library().CreateEffect(u"missing"), nullptr);
    // A failed reload leaves the earlier template in place.
    files[u"effects\\keep.xml"] = "<a><ParticleEffect><Template/></ParticleEffect></a>";
    ASSERT_TRUE(Library().Load(u"keep"));
    files[u"effects\\keep.xml"] = "<a/>";
    EXPECT_FALSE(Library().Load(u"keep"));
    EXPECT_TRUE(Library().IsLoaded(u"keep"));
}

TEST_F(LibraryTest, OnlyOneLibraryIsPublished) {
    EXPECT_EQ(ParticleEffectLibrary::GetInstance(), &Library());
}

} // namespace
