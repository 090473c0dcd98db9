// The standing cursor effect: made at its position with its target at the
// emitter offset, and made again only once it has died.
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/ui/input/UserInterface.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;

namespace {

class StandingEffectTest : public ::testing::Test {
protected:
    // The loader answers for a single name, so the effect comes from memory and another name fails
    // to load.
    StandingEffectTest()
        : cache([](const WString& name, std::vector<uint8_t>& content) {
              if (name != u"effects\\glow.xml") return false;
              const std::string text =
                  R"(<E><ParticleEffect><Template name="F" lifetime="100" autoemit="true"/></ParticleEffect></E>)";
              content.assign(text.begin(), text.end());
              return true;
          }) {
        EXPECT_TRUE(lua.Init());
        ui = std::make_unique<UserInterface>(nullptr, nullptr);
        EXPECT_TRUE(ui->Init());
    }
    // Takes the interface down while the Lua state, the cache and the library are still alive.
    ~StandingEffectTest() override { ui.reset(); }

    // Looks at the direct children of the root and builds a new list on each call.
    std::vector<Instance_Effect*> Effects() const {
        std::vector<Instance_Effect*> effects;
        for (Instance_Base* child : ui->GetRoot()->Children())
            if (auto* effect = dynamic_cast<Instance_Effect*>(child)) effects.push_back(effect);
        return effects;
    }

    LuaMgr2 lua;
    XmlDocumentCache cache;
    ParticleEffectLibrary library;
    std::unique_ptr<UserInterface> ui;
};

TEST_F(StandingEffectTest, MadeAtItsPositionAimedAtTheOffsetAndRemadeOnlyWhenGone) {
    ui->UpdateStandingEffect();
    EXPECT_TRUE(Effects().empty()) << "none set";
    // The numbers 10 and 20 become the local position. The target is 3 and 4 as given, not 13 and
    // 24, so the offset is not added to the position.
    ui->SetStandingEffect(u"glow", true, 10, 20, 3, 4);
    ui->UpdateStandingEffect();
    ASSERT_EQ(Effects().size(), 1u);
    Instance_Effect* effect = Effects()[0];
    EXPECT_EQ(effect->GetLocalX(), 10.0f);
    EXPECT_EQ(effect->GetLocalY(), 20.0f);
    EXPECT_EQ(effect->GetTargetX(), 3.0f);
    EXPECT_EQ(effect->GetTargetY(), 4.0f);
    ui->UpdateStandingEffect();
    EXPECT_EQ(Effects().size(), 1u) << "alive: kept";

    // The update passes no time, so the effect goes because it was deleted and not because its
    // lifetime of 100 ran out.
    effect->Delete(false);
    ui->GetRoot()->Update(0.0f);
    ui->UpdateStandingEffect();
    EXPECT_EQ(Effects().size(), 1u) << "gone: made again";

    // An x of -1 means no position, even with a valid y of 20. The old effect is cleared away
    // first, so an empty list shows that no new one was made.
    ui->SetStandingEffect(u"glow", true, -1, 20, 0, 0);
    ui->GetRoot()->DeleteAllParticles();
    ui->GetRoot()->Update(0.0f);
    ui->UpdateStandingEffect();
    EXPECT_TRUE(Effects().empty()) << "no position";
}

} // namespace
