// Location signs: what a sign shows for its scene's state and kind.
#include "tests/game/shell/book/BookTestSupport.h"

#include "game/shell/book/LocationView.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/SceneInfo.h"

using namespace booktest;

namespace {

class LocationViewTest : public BookTreeTest {
protected:
    // The timelines are registered before the parts that name them are made, and the Step comes
    // last: the sign is expected to have found its parts after that update. The two labels of
    // signs are the titles AddScene gives its scenes, which lets a title choose the frame: Hall is
    // 0 and Hall (done) is 1.
    LocationViewTest() {
        timelines.Add(u"sticker", 5);
        timelines.Add(u"play", 4);
        timelines.Add(u"effects", 7);
        timelines.Add(u"signs", 2, {u"Hall", u"Hall (done)"});
        sign = Make<LocationView>(*root, u"sign_hall");
        AddSignParts(*sign);
        location.m_Title = u"Hall";
        Step();
    }
    SceneInfo* AddScene(const char16_t* name, int32_t status, int32_t icon, int32_t type, uint32_t items) {
        auto* scene = new SceneInfo(name, u"hall", 1);
        scene->m_Status = status;
        scene->m_CircleIcon = icon;
        scene->m_Type = type;
        // Both counts get the same value, so the result does not depend on which of them the sign
        // reads.
        scene->m_ItemsToWin = scene->m_SeasonedItemsToWin = items;
        scene->m_LocationTitle = u"Hall";
        scene->m_LocationTitleFinished = u"Hall (done)";
        location.AddScene(scene);
        return scene;
    }
    int32_t Frame(const char16_t* part) {
        return sign->GetChildByName(part).GetMovie<Instance_Movie>()->GetCurrentFrame();
    }
    // A new sign of that name in place of the current one.
    void NewSign(const WString& name) {
        // The earlier sign is not removed here and stays below the root; only the pointer moves
        // on. The Step lets the new sign find its parts before Bind is called.
        sign = Make<LocationView>(*root, name.c_str());
        AddSignParts(*sign);
        Step();
    }

    LocationView* sign = nullptr;
    Location location;
};

TEST_F(LocationViewTest, LoadingFindsThePartsAndHidesTheCounter) {
    EXPECT_TRUE(sign->IsSignLoaded());
    EXPECT_TRUE(sign->GetPlaySign().IsValid());
    EXPECT_TRUE(sign->GetPreviewSticker().IsValid());
    EXPECT_TRUE(sign->GetSignMovie().IsValid());
    EXPECT_TRUE(sign->GetEffectsMovie().IsValid());
    ASSERT_NE(sign->GetItemsCounter(), nullptr);
    EXPECT_FALSE(sign->GetItemsCounter()->IsVisible());
}

TEST_F(LocationViewTest, TheSignShowsItsScenesStateAndKind) {
    struct Case {
        const char* what;
        int32_t status, icon, type;
        uint32_t items;
        int32_t play, sticker, effects;
        int32_t counter; // -1: hidden
    };
    // Locked and completed win over the icon and the count: the locked row has icon 5 and 12
    // items, yet shows sticker 0 and no counter. In the other rows the sticker frame equals the
    // icon, except that find items without a count, given as 999, shows 1 in place of 0.
    const Case cases[] = {
        {"find items, 12 to find", kSceneUnlocked, 0, 0, 12, 0, 0, 0, 12},
        {"find items without a count", kSceneUnlocked, 0, 0, 999, 0, 1, 0, -1},
        {"find items in progress", kSceneInProgress, 0, 0, 100, 0, 0, 0, 100},
        {"mini-game", kSceneUnlocked, 1, 1, 999, 0, 1, 0, -1},
        {"puzzle", kSceneUnlocked, 2, 2, 999, 0, 2, 0, -1},
        {"crisis", kSceneUnlocked, 3, 0, 999, 0, 3, 5, -1},
        {"locked", kSceneLocked, 5, 0, 12, 3, 0, 4, -1},
        {"completed", kSceneCompleted, 0, 0, 12, 2, 4, 3, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        const WString name = u"scene" + Utf8ToWide(std::to_string(n++));
        SceneInfo* scene = AddScene(name.c_str(), c.status, c.icon, c.type, c.items);
        NewSign(u"sign_" + name);
        sign->Bind(&location, nullptr, name, scene);
        sign->Refresh();
        EXPECT_EQ(Frame(u"location_preview_play_sign"), c.play) << c.what;
        EXPECT_EQ(Frame(u"location_preview_sticker"), c.sticker) << c.what;
        EXPECT_EQ(Frame(u"location_effects"), c.effects) << c.what;
        const BitmapNumber* counter = sign->GetItemsCounter();
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->IsVisible(), c.counter >= 0) << c.what;
        if (c.counter >= 0) {
            EXPECT_EQ(counter->GetValue(), c.counter) << c.what;
        }
        // In these rows only completion disables the sign, dims its title to 0.4 and moves the
        // title to frame 1; a locked sign stays enabled.
        const bool completed = c.status == kSceneCompleted;
        EXPECT_EQ(sign->IsEnabled(), !completed) << c.what;
        EXPECT_FLOAT_EQ(sign->GetSignMovie().GetMovie<Instance_Base>()->GetOpacityValue(), completed ? 0.4f : 1.0f)
            << c.what;
        EXPECT_EQ(Frame(u"location_signs"), completed ? 1 : 0) << c.what << ": the title of the scene's state";
    }
}

TEST_F(LocationViewTest, ARestartedSceneTakesClicksAgainAndAnUnboundSignIgnoresTheMouse) {
    SceneInfo* scene = AddScene(u"hall_1", kSceneCompleted, 0, 0, 12);
    sign->Bind(&location, nullptr, u"hall_1", scene);
    EXPECT_FALSE(sign->IsEnabled());
    // Setting the status does not reach the sign by itself; Refresh reads it and enables the sign
    // again.
    scene->m_Status = kSceneUnlocked;
    sign->Refresh();
    EXPECT_TRUE(sign->IsEnabled());
    EXPECT_TRUE(sign->GetPlaySign().GetMovie<Instance_Base>()->IsVisible());

    LocationView* loose = Make<LocationView>(*root, u"loose");
    AddSignParts(*loose);
    Step();
    // No Bind has given this sign a scene, so the handlers must leave it as it is. With an
    // unlocked scene bound, the hover would have moved the play sign to frame 1.
    loose->OnMouseEnter(loose->GetHandle());
    loose->OnClick(loose->GetHandle());
    EXPECT_EQ(loose->GetPlaySign().GetMovie<Instance_Movie>()->GetCurrentFrame(), 0);
    EXPECT_FALSE(loose->IsMarked());
}

TEST_F(LocationViewTest, HoverShowsTheOpenAndCrisisLooks) {
    SceneInfo* scene = AddScene(u"hall_1", kSceneUnlocked, 3, 0, 12);
    sign->Bind(&location, nullptr, u"hall_1", scene);
    sign->OnMouseEnter(sign->GetHandle());
    EXPECT_EQ(Frame(u"location_preview_play_sign"), 1);
    EXPECT_EQ(Frame(u"location_effects"), 6);
    sign->OnMouseLeave(sign->GetHandle());
    EXPECT_EQ(Frame(u"location_preview_play_sign"), 0);
    EXPECT_EQ(Frame(u"location_effects"), 5);
    // No Refresh follows the change of icon: the handlers read the scene as they run, so the hover
    // shows effects frame 1 instead of the crisis frame 6. Leaving likewise goes by the current
    // status, and the locked scene puts the play sign at 3 rather than 0.
    scene->m_CircleIcon = 0;
    sign->OnMouseEnter(sign->GetHandle());
    EXPECT_EQ(Frame(u"location_effects"), 1);
    scene->m_Status = kSceneLocked;
    sign->OnMouseLeave(sign->GetHandle());
    EXPECT_EQ(Frame(u"location_preview_play_sign"), 3);
}

} // namespace
