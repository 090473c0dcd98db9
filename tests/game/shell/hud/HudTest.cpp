/*
 * Tests the book's Hud panel on a small scene tree built in memory. The fixture's constructor
 * builds the panel with its clock, number and text children, then fills the current profile's
 * records with one location, one level and a progress state, with figures chosen so that a wrong
 * count shows. A test changes the records first if it needs to, calls Step so that the panel
 * loads, then drives the panel directly and reads the result off the child movies. The last test
 * checks the free lookup functions on a tree of its own.
 */
#include "game/shell/hud/Hud.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/hud/WidgetLookups.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/hud/ShellUiTestSupport.h"

using namespace TolvEngine;

namespace {

class HudTest : public shelltest::ShellUiTest {
protected:
    // The base fixture has already put the records into the profile, so they can be filled here
    // through info, levels and locations. The panel is handed none of its children and has to find
    // them in the tree, so their names must stay as they are.
    HudTest() {
        timelines.Add(u"hud", 2);
        timelines.Add(u"clock", 2);
        timelines.Add(u"face", 2);
        timelines.Add(u"digit", 10);
        book = Make<Panel>(*root, u"BookScreen");
        hud = Make<Hud>(*book, u"Hud", u"hud");
        clock = Make<Container>(*hud, u"book_clock", u"clock");
        minutes = AddNumber(*clock, u"minutes", 2);
        seconds = AddNumber(*clock, u"seconds", 2);
        timeRemaining = Make<Instance_Movie>(*hud, u"book_time_remaining", u"face");
        objects = AddNumber(*AddMovie(*hud, u"book_objects_remaining"), u"value", 3);
        bluebirds = AddNumber(*AddMovie(*hud, u"book_bluebirds_found"), u"value", 2);
        Instance_Movie* label = AddMovie(*hud, u"book_seasoned_traveler");
        name = AddText(*label, u"text");
        difficulty = AddText(*label, u"difLevel");

        auto* villa = new Location();
        villa->m_Title = u"Villa";
        villa->m_Number = 1;
        // A scene with icon 0 counts towards the objects remaining: hall gives 7, attic 4 and
        // attic_zoom 2, which makes 13.
        villa->AddScene(Scene(u"hall", 7, 0));
        SceneInfo* attic = Scene(u"attic", 4, 0);
        attic->AddZoomInfo(Scene(u"attic_zoom", 2, 0));
        villa->AddScene(attic);
        SceneInfo* pipes = Scene(u"pipes", 5, 3);
        // This zoom scene has icon 0 but hangs below a scene with icon 3, which does not count.
        // Its 6 must stay out too; with it the total would be 19.
        pipes->AddZoomInfo(Scene(u"pipes_zoom", 6, 0));
        villa->AddScene(pipes);
        villa->AddScene(Scene(u"cellar", 100, 0)); // not in the level
        locations->AddLocation(villa);

        auto level = std::make_unique<Level>();
        level->m_Number = 3;
        // The entry "missing" names no scene of the villa. It must add nothing and must not stop
        // the count.
        for (const char16_t* scene : {u"hall", u"attic", u"pipes", u"missing"})
            level->AddEntry(new Level::LevelEntry(u"Villa", scene, u""));
        level->m_LevelInfo = std::make_unique<LevelInfo>();
        // The fraction tells cutting from rounding: 3599 shows as 59:59, while 3600 would be
        // 60:00.
        level->m_LevelInfo->m_TimeLeft = 3599.9f;
        levels->m_Levels.push_back(std::move(level));
        // Matches the m_Number of the level above, whose entries decide which scenes are counted.
        info->m_CurrentLevelNumber = 3;
        info->m_BluebirdsFound = 12;
    }

    static SceneInfo* Scene(const char16_t* sceneName, uint32_t itemsToWin, int32_t icon) {
        auto* scene = new SceneInfo(sceneName, sceneName, 0);
        scene->m_ItemsToWin = itemsToWin;
        scene->m_CircleIcon = icon;
        return scene;
    }
    BitmapNumber* AddNumber(Instance_Movie& parent, const char16_t* numberName, int slots) {
        auto* number = Make<BitmapNumber>(parent, numberName);
        for (int i = 0; i < slots; ++i)
            Make<Instance_Movie>(*number, (u"digit_" + Utf8ToWide(std::to_string(i))).c_str(), u"digit");
        return number;
    }
    Instance_Text* AddText(Instance_Movie& parent, const char16_t* textName) {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(WString(), textName, true, RInstanceClass::Cast(Instance_Text::GetStaticClass()),
                                   &child);
        return dynamic_cast<Instance_Text*>(child);
    }
    // The digits as shown, slot by slot; '_' for a hidden slot.
    static std::string Shown(const BitmapNumber* number) {
        if (!number) return "none";
        std::string digits;
        for (const BitmapNumber::DigitSlot& slot : number->Slots()) {
            // The digit timeline has ten frames, so the frame number is the digit itself: frame 7
            // prints as '7'. A slot without a movie prints as '_', just like a hidden one.
            const auto* digit = slot.digit.GetMovie<Instance_Movie>();
            digits += digit && digit->IsVisible() ? char('0' + digit->GetCurrentFrame()) : '_';
        }
        return digits;
    }

    // Hides the base fixture's member of the same name, the records host; in these tests book is
    // the panel.
    Panel* book = nullptr;
    Hud* hud = nullptr;
    Container* clock = nullptr;
    BitmapNumber *minutes = nullptr, *seconds = nullptr, *objects = nullptr, *bluebirds = nullptr;
    Instance_Movie* timeRemaining = nullptr;
    Instance_Text *name = nullptr, *difficulty = nullptr;
};

} // namespace

TEST_F(HudTest, RegisteredAsAPanelKindWithItsScriptClass) {
    RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass("Hud"));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetParent()->GetName(), "Panel");
    EXPECT_EQ(record->GetDefinitionTag(), u"Hud");
    EXPECT_EQ(Eval("debug.getregistry().Hud.__parents.Panel ~= nil"), "true");
    EXPECT_EQ(Eval("type(debug.getregistry().Hud.__constructor)"), "function");
}

TEST_F(HudTest, RefreshShowsTheProfilesStanding) {
    // Loading alone binds the parts and shows the clock. The name and the counts are filled by
    // Refresh, which is why the checks before and after that call differ.
    Step();
    EXPECT_EQ(clock, FindComponentByName(*hud, u"book_clock").GetMovie<Container>());
    EXPECT_FALSE(objects->IsVisible()) << "the counts wait for the refresh";
    EXPECT_FALSE(bluebirds->IsVisible());
    EXPECT_EQ(objects->GetAlignment(), BitmapNumber::kAlignCentre);
    EXPECT_TRUE(clock->IsVisible()) << "with a progress record the load shows the clock";

    hud->Refresh();
    EXPECT_EQ(name->GetDisplayText(), u"Player");
    EXPECT_EQ(name->GetColorWord(), 0x227201u);
    EXPECT_TRUE(objects->IsVisible());
    EXPECT_EQ(objects->GetValue(), 7 + 4 + 2) << "hidden-object scenes of the level with their zoom scenes";
    EXPECT_EQ(bluebirds->GetValue(), 12);
    EXPECT_TRUE(bluebirds->IsVisible());
    EXPECT_EQ(clock->GetCurrentFrame(), 0);
    EXPECT_EQ(timeRemaining->GetCurrentFrame(), 0);
    EXPECT_EQ(Shown(minutes), "59");
    EXPECT_EQ(Shown(seconds), "59") << "3599.9 seconds left are cut to 3599";
    EXPECT_EQ(minutes->GetAlignment(), BitmapNumber::kAlignRight);
    // The last digit follows the game mode: the fixture's mode gives 1, carefree 0 and seasoned
    // traveler 2.
    EXPECT_EQ(difficulty->GetTextKey(), u"difLevel1");
}

TEST_F(HudTest, ClockSplitsSecondsIntoMinutesAndZeroPaddedSeconds) {
    Step();
    // Minutes drop their leading zero but keep a lone one, while seconds are padded to two digits.
    // So 61 gives "_1" and "01", and 0 gives "_0" and "00".
    struct Case {
        int32_t seconds;
        const char* minutes;
        const char* secondsShown;
    } cases[] = {{3599, "59", "59"}, {60, "_1", "00"}, {61, "_1", "01"}, {9, "_0", "09"}, {0, "_0", "00"}};
    for (const Case& c : cases) {
        hud->SetClock(c.seconds);
        EXPECT_EQ(Shown(minutes), c.minutes) << c.seconds;
        EXPECT_EQ(Shown(seconds), c.secondsShown) << c.seconds;
    }
}

TEST_F(HudTest, CarefreeShowsTheUntimedFaceWithoutTouchingTheDigits) {
    // Set before Step, because loading already picks the face: frame 1 is the untimed one, frame 0
    // the timed one.
    info->m_GameMode = kGameModeCarefree;
    Step();
    EXPECT_EQ(clock->GetCurrentFrame(), 1);
    EXPECT_EQ(timeRemaining->GetCurrentFrame(), 1);
    EXPECT_EQ(hud->GetMinutes(), nullptr) << "the digits were never bound";
    EXPECT_EQ(difficulty->GetTextKey(), u"difLevel0");

    info->m_GameMode = kGameModeSeasonedTraveler;
    // Going back to a timed mode needs no new load: UpdateClock binds the digits now and fills
    // them from the time left.
    hud->UpdateClock();
    EXPECT_EQ(clock->GetCurrentFrame(), 0);
    EXPECT_EQ(hud->GetMinutes(), minutes);
    EXPECT_EQ(Shown(seconds), "59");
    EXPECT_EQ(difficulty->GetTextKey(), u"difLevel2");
}

TEST_F(HudTest, WithoutAProgressRecordOnlyTheClockDigitsAreBound) {
    // The record is taken away before Step, so the panel loads without it and a later Refresh has
    // nothing to show.
    SetProfileRecord(*Profile(), kProfileInfoIndex, nullptr);
    Step();
    EXPECT_EQ(hud->GetMinutes(), minutes);
    EXPECT_EQ(hud->GetSeconds(), seconds);
    EXPECT_TRUE(clock->IsVisible());
    hud->Refresh();
    EXPECT_EQ(name->GetDisplayText(), u"");
    EXPECT_FALSE(objects->IsVisible());
    EXPECT_FALSE(bluebirds->IsVisible());
    EXPECT_EQ(difficulty->GetTextKey(), u"");
}

TEST_F(HudTest, ComingToFrameZeroRefreshes) {
    Step();
    // A refresh needs both the panel's own handle and frame 0. Each condition is broken once
    // before both hold, and the name text, empty until a refresh, tells whether one ran.
    hud->SetFrame(1);
    hud->OnFrameChanged(hud->GetMovieHandle());
    EXPECT_EQ(name->GetDisplayText(), u"") << "not at frame 1";
    hud->SetFrame(0);
    hud->OnFrameChanged(clock->GetMovieHandle());
    EXPECT_EQ(name->GetDisplayText(), u"") << "another movie's frame change";
    hud->OnFrameChanged(hud->GetMovieHandle());
    EXPECT_EQ(name->GetDisplayText(), u"Player");
}

TEST_F(HudTest, MissingPartsAreSkipped) {
    // This Hud has no children at all, so each call below has to cope with parts it could not
    // find.
    Hud* bare = Make<Hud>(*book, u"bare", u"hud");
    Step();
    bare->Refresh();
    bare->UpdateClock();
    bare->SetClock(100);
    EXPECT_FALSE(bare->GetClock().IsValid());
    EXPECT_EQ(bare->GetObjectsRemaining(), nullptr);
}

TEST_F(HudTest, LookupsFindComponentsChildrenAndNumbers) {
    Container* outer = Make<Container>(*root, u"outer");
    Container* first = Make<Container>(*outer, u"first");
    Component* deep = Make<Button>(*first, u"target");
    Container* second = Make<Container>(*outer, u"second");
    Component* nested = Make<Button>(*second, u"same");
    // Made after the nested button of the same name, so a plain depth-first search would return
    // the other one.
    Component* direct = Make<Button>(*outer, u"same");
    Instance_Movie* plain = AddMovie(*outer, u"plain");
    Step();
    EXPECT_EQ(FindComponentByName(*outer, u"same"), direct->GetMovieHandle()) << "direct components come first";
    EXPECT_EQ(FindComponentByName(*outer, u"target"), deep->GetMovieHandle());
    EXPECT_EQ(FindComponentByName(*second, u"same"), nested->GetMovieHandle());
    EXPECT_FALSE(FindComponentByName(*outer, u"plain").IsValid()) << "movies that are no components";
    EXPECT_FALSE(FindComponentByName(*deep, u"same").IsValid());

    // A dotted path has to name every step. The search by component name above finds "target" at
    // any depth, but "outer.target" fails here because "first" is left out.
    EXPECT_EQ(FindChildHandle(root->GetMovieHandle(), u"outer.first.target"), deep->GetMovieHandle());
    EXPECT_FALSE(FindChildHandle(root->GetMovieHandle(), u"outer.target").IsValid());
    EXPECT_EQ(AsBitmapNumber(minutes), minutes);
    EXPECT_EQ(AsBitmapNumber(plain), nullptr);
    EXPECT_EQ(AsBitmapNumber(nullptr), nullptr);
}
