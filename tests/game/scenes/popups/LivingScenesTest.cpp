// The living scenes with their parts: vehicles cross the street one at a
// time at their kind's speed and sound, the restaurant keeps its vehicles'
// first frames, and a bag sways only when one is at rest.
#include "tests/game/scenes/letters/LettersTestSupport.h"

#include "engine/core/random/Random.h"
#include "tests/game/puzzles/QuietPuzzleBoard.h"
#include "game/scenes/popups/BagsLSpopup.h"
#include "game/scenes/popups/CarsLSpopup.h"

#include <cmath>
#include <set>

using namespace letterstest;

namespace {

// vehicle_part needs its second frame for the parts shown outside the restaurant, and bag_look
// needs several so that a bag's look can follow its place in the list.
constexpr const char* kStreetLibrary = R"(<lib>
    <Definition type="movie" name="vehicle" length="6" fps="60"/>
    <Definition type="movie" name="vehicle_part" length="2" fps="60"/>
    <Definition type="movie" name="bag" length="6" fps="60"/>
    <Definition type="movie" name="bag_look" length="4" fps="60"/>
</lib>)";

// The popup's board as the puzzle sees it: the scene record and nothing more.
class SceneBoard : public QuietPuzzleBoard {
public:
    SceneInfo* GetScene() override { return &scene; }
    bool IsCurrentBoard() override { return true; }
    // Handed out by address, so the name that MakeStreet() writes here is the one the popup reads.
    SceneInfo scene;
};

class LivingScenesTest : public LettersTest {
protected:
    LivingScenesTest()
        : LettersTest({"bus_left_to_right", "bus_right_to_left", "car_left_to_right", "car_right_to_left"}) {}
    void SetUp() override {
        LettersTest::SetUp();
        AddDefinitions(kStreetLibrary);
        // A fixed seed makes the draws the same in each run; the crossing test counts on this to
        // meet all four vehicles within its forty draws.
        Random::Seed(17, Random::GetThreadGenerator());
    }
    // The street popup of the scene with these vehicles (their parts in
    // frame 0), loaded.
    CarsLSpopup* MakeStreet(const char16_t* scene, std::initializer_list<const char16_t*> vehicles) {
        // Named before the popup loads, since the scene's name decides which frame the vehicles'
        // parts show.
        street.scene.m_Name = scene;
        auto* popup = Make<CarsLSpopup>(*root, u"", u"cars_spopup");
        popup->SetBoard(&street);
        float x = 100;
        for (const char16_t* name : vehicles) {
            auto* vehicle = popup->CreateInstance(u"vehicle", name).GetMovie<Instance_Movie>();
            vehicle->SetPlaying(false);
            // x grows before it is used, so the vehicles stand at 200, 300 and so on, all at y
            // 200.
            vehicle->SetPosition(x += 100, 200);
            for (const char16_t* part : {u"view", u"wheel_1", u"wheel_2"})
                vehicle->CreateInstance(u"vehicle_part", part).GetMovie<Instance_Movie>()->SetPlaying(false);
        }
        // The vehicles are already in place when this step loads the popup, which is when it
        // collects them.
        Step();
        return popup;
    }
    static Instance_Movie* Child(Instance_Movie& parent, const char16_t* name) {
        return parent.GetChildByName(name).GetMovie<Instance_Movie>();
    }

    SceneBoard street;
};

TEST_F(LivingScenesTest, VehiclesStartSmallerAndLowerAndOutsideTheRestaurantShowTheirSecondFrame) {
    struct Case {
        const char16_t* scene;
        int32_t partFrame;
    };
    for (const Case& c : {Case{u"restaurant_scene_1", 0}, Case{u"boutique_scene_1", 1}}) {
        SCOPED_TRACE(WideToUtf8(c.scene));
        CarsLSpopup* popup = MakeStreet(c.scene, {u"bus_1_l", u"car_1_r"});
        ASSERT_EQ(popup->GetVehicleCount(), 2u);
        Instance_Movie* bus = Child(*popup, u"bus_1_l");
        // Loading shrinks a vehicle to 0.7 and moves it 30 down, from the 200 that MakeStreet()
        // gave it to 230.
        EXPECT_FLOAT_EQ(bus->ScaleX(), 0.7f);
        EXPECT_FLOAT_EQ(bus->GetLocalY(), 230.0f);
        for (const char16_t* part : {u"view", u"wheel_1", u"wheel_2"})
            EXPECT_EQ(Child(*bus, part)->GetCurrentFrame(), c.partFrame) << WideToUtf8(part);
        // Removed, and stepped once more, so the second scene starts without the first one's
        // popup.
        popup->Delete(true);
        Step();
    }
}

TEST_F(LivingScenesTest, OneVehicleCrossesAtATimeAtItsKindsSpeedAndSound) {
    // In collection order: buses from the left side, then the right, then cars.
    CarsLSpopup* popup = MakeStreet(u"boutique_scene_1", {u"bus_1_l", u"bus_1_r", u"car_1_l", u"car_1_r"});
    ASSERT_EQ(popup->GetVehicleCount(), 4u);
    // The order must be the popup's own, because the number from GetCurrentVehicle() is used as an
    // index into both lists.
    const char16_t* const names[] = {u"bus_1_l", u"bus_1_r", u"car_1_l", u"car_1_r"};
    const char16_t* const sounds[] = {u"bus_left_to_right", u"bus_right_to_left", u"car_left_to_right",
                                      u"car_right_to_left"};
    std::set<int32_t> seen;
    for (int draw = 0; draw < 40; ++draw) {
        // Stops what the draw before started; otherwise that sound could still be playing and be
        // taken for this draw's.
        for (const char16_t* sound : sounds) Silence(sound);
        // A step of no length draws the wait, and the next one goes just past it, which sets a
        // vehicle off.
        popup->Step(0.0f);
        popup->Step(popup->GetDelay() + 0.01f);
        const int32_t current = popup->GetCurrentVehicle();
        ASSERT_GE(current, 0);
        seen.insert(current);
        for (int32_t i = 0; i < 4; ++i) {
            Instance_Movie* vehicle = Child(*popup, names[i]);
            EXPECT_EQ(vehicle->IsPlaying(), i == current) << "only the drawn vehicle moves";
            EXPECT_EQ(Playing(sounds[i]), i == current) << WideToUtf8(sounds[i]);
        }
        Instance_Movie* vehicle = Child(*popup, names[current]);
        // Places 0 and 1 hold the buses, 2 and 3 the cars, whose frames run 1.2 times as fast:
        // 5.28 against 4.4.
        EXPECT_FLOAT_EQ(vehicle->GetFrameMultiplier(), current <= 1 ? 4.4f : 5.28f);
        // The first update after the draw starts the wait again.
        popup->Step(0.0f);
        // Read after the step that starts the new wait, so that the difference covers one sixtieth
        // of a second and nothing else.
        const float x = vehicle->GetLocalX();
        popup->Step(1.0f / 60.0f);
        // Even places move towards smaller x, odd ones towards larger. One frame covers 2.8 * 2.2
        // = 6.16 units, for buses and cars alike.
        const float direction = (current % 2 == 0) ? -1.0f : 1.0f;
        EXPECT_NEAR(vehicle->GetLocalX() - x, direction * 2.8f * 2.2f, 1e-3f);
    }
    EXPECT_EQ(seen.size(), 4u) << "every vehicle gets its turn";
}

TEST_F(LivingScenesTest, ABagSwaysOnlyWhenOneIsAtRest) {
    auto* popup = Make<BagsLSpopup>(*root, u"", u"bags_spopup");
    for (const char16_t* name : {u"bag_1", u"bag_2"}) {
        auto* bag = popup->CreateInstance(u"bag", name).GetMovie<Instance_Movie>();
        bag->CreateInstance(u"bag_look", u"bag_view").GetMovie<Instance_Movie>()->SetPlaying(false);
        // Both bags start out swaying, which leaves the first draw with no bag at rest to choose.
        bag->SetPlaying(true);
    }
    Step();
    ASSERT_EQ(popup->GetBagCount(), 2u);
    Instance_Movie* bags[] = {Child(*popup, u"bag_1"), Child(*popup, u"bag_2")};
    // Draws the wait, then runs just past it so that the popup makes its choice.
    auto draw = [popup] {
        popup->Step(0.0f);
        popup->Step(popup->GetDelay() + 0.01f);
    };
    draw();
    // An unchanged multiplier of 1 shows that the draw left the bag alone, since a bag it starts
    // gets 1.4.
    for (Instance_Movie* bag : bags) EXPECT_FLOAT_EQ(bag->GetFrameMultiplier(), 1.0f) << "every bag sways already";

    // With a single bag at rest the choice is settled, whatever number is drawn.
    bags[1]->SetPlaying(false);
    draw();
    EXPECT_FLOAT_EQ(bags[1]->GetFrameMultiplier(), 1.4f) << "the bag at rest starts";
    EXPECT_TRUE(bags[1]->IsPlaying());
    // The second bag has place 1, so its look moves from frame 0 to frame 1.
    EXPECT_EQ(Child(*bags[1], u"bag_view")->GetCurrentFrame(), 1) << "its look is its place in the list";
    EXPECT_FLOAT_EQ(bags[0]->GetFrameMultiplier(), 1.0f);
}

} // namespace
