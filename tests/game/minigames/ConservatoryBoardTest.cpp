/*
 * Checks the flight of butterflies from the curve up to the board: the closed path by itself, one
 * butterfly flying along a path, and a board that starts several at once. A butterfly's step
 * depends on the length of the last system time step, so the flying tests call TickClock before
 * they start anything. The board test gives the scene twelve tokens and expects them to be shared
 * out evenly among the paths.
 */
#include "engine/core/time/TimeManager.h"
#include "game/minigames/conservatory/Butterfly.h"
#include "game/minigames/conservatory/ButterflyPath.h"
#include "game/minigames/conservatory/ConservatoryBoard.h"
#include "game/shell/records/FindListEntry.h"
#include "tests/game/minigames/MinigameTestSupport.h"

#include <cmath>

namespace mgtest {
namespace {

TEST(ButterflyPath, IsAClosedLoopThroughItsPointsWithTangentsOfLength300) {
    ButterflyPath path;
    path.Build({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
    ASSERT_EQ(path.GetSegments().size(), 4u);
    for (const ButterflyPoint& p : path.GetPoints()) EXPECT_NEAR(std::hypot(p.tx, p.ty), 300, 1e-3);
    // Four points give four segments, and (s + 1) % 4 leads the last one back to point 0.
    for (int s = 0; s < 4; ++s) {
        // No point has a coordinate of -1, so a value that Evaluate fails to write would show.
        float x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        path.Evaluate(s, 0, x0, y0);
        path.Evaluate(s, 1, x1, y1);
        const ButterflyPoint& from = path.GetPoints()[size_t(s)];
        const ButterflyPoint& to = path.GetPoints()[size_t((s + 1) % 4)];
        EXPECT_NEAR(x0, from.x, 1e-3);
        EXPECT_NEAR(y0, from.y, 1e-3);
        EXPECT_NEAR(x1, to.x, 1e-2) << s;
        EXPECT_NEAR(y1, to.y, 1e-2) << s;
    }
    ButterflyPath shortPath;
    // Two points are too few for a loop and give no segments.
    shortPath.Build({{0, 0}, {1, 1}});
    EXPECT_TRUE(shortPath.GetSegments().empty());
}

class ConservatoryTest : public MinigameTest {
protected:
    // One update of the system clock lasting a tenth of a second.
    void TickClock() {
        clock.Advance(100'000);
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
    }
};

TEST_F(ConservatoryTest, AButterflyFacesItsWayAndLoopsWithoutEnd) {
    TickClock();
    const float seconds = time->GetStepSeconds(kSystemTime);
    ASSERT_GT(seconds, 0);
    auto* butterfly = Make<Butterfly>(*root, u"b");
    // Both pictures have to be there before Start, which shows the one for the direction.
    Instance_Movie* left = AddMovie(*butterfly, u"leftmove");
    Instance_Movie* right = AddMovie(*butterfly, u"rightmove");
    ButterflyPath path;
    path.Build({{100, 100}, {500, 100}, {500, 500}});
    // Started facing left although the first segment runs from x 100 to 500, so the first Fly has
    // to turn it round.
    butterfly->Start(&path, Butterfly::kLeft);
    EXPECT_TRUE(left->IsVisible());
    EXPECT_FALSE(right->IsVisible());
    EXPECT_TRUE(butterfly->IsEatingMouse(butterfly->GetHandle()));
    // The first segment is 400 long: flown in 100 / 20 = 5 seconds.
    EXPECT_NEAR(butterfly->GetStep(), 20.0f / 100 * seconds, 1e-6);
    butterfly->Fly();
    EXPECT_EQ(butterfly->GetDirection(), Butterfly::kRight);
    EXPECT_TRUE(right->IsVisible());
    EXPECT_FALSE(left->IsVisible());
    // With steps of 0.1 seconds each call covers 0.02 of the segment, so about 50 calls cross it.
    // The tolerance of two steps leaves room for the Fly made above. The limit of 10000 ends the
    // loops if the butterfly gets stuck.
    int updates = 0;
    while (butterfly->GetSegment() == 0 && ++updates < 10000) butterfly->Fly();
    EXPECT_NEAR(float(updates) * seconds, 5.0f, 2 * seconds);
    while (butterfly->GetSegment() != 0 && ++updates < 10000) butterfly->Fly();
    EXPECT_LT(updates, 10000);
    // Back on the first segment, right at its start point.
    EXPECT_NEAR(butterfly->GetLocalX() + butterfly->GetWidth(true) / 2, 100, 1);
}

TEST_F(ConservatoryTest, TheBoardStartsOneToThreeButterfliesOnWindowsOfTheTokens) {
    TickClock();
    definitions.factories[u"board"] = [] { return new ConservatoryBoard(); };
    // Both names are registered, so either kind the board asks for becomes a Butterfly.
    for (const char16_t* name : {u"vg_butterfly_light", u"vg_butterfly_dark"})
        definitions.factories[name] = [] { return new Butterfly(); };
    // Twelve divides evenly by one, two and three, so the paths get 12, 6 or 4 points whatever
    // number is drawn.
    for (int i = 0; i < 12; ++i)
        scene.m_FindListTokens.push_back(std::make_unique<FindListEntry>(FormatW(u"t%d", i), u"", FormatW(u"id%d", i), u"", false));
    Instance_Base* child = nullptr;
    root->CreateChildInstance(u"board", u"board", true, nullptr, &child);
    auto* board = dynamic_cast<ConservatoryBoard*>(child);
    ASSERT_NE(board, nullptr);
    board->Setup(&scene, 0);
    board->StartButterflies();
    const size_t k = board->GetButterflies().size();
    ASSERT_GE(k, 1u);
    ASSERT_LE(k, 3u);
    ASSERT_EQ(board->GetPaths().size(), k);
    for (size_t i = 0; i < k; ++i) {
        Butterfly* butterfly = board->GetButterflies()[i];
        ASSERT_NE(butterfly, nullptr);
        EXPECT_EQ(butterfly->GetName(), FormatW(u"butterfly_%d", int(i)));
        EXPECT_FALSE(butterfly->IsWaiting());
        // Items missing from the board give random points inside the play field.
        for (const ButterflyPoint& p : board->GetPaths()[i]->GetPoints()) {
            EXPECT_GE(p.x, 140);
            EXPECT_LE(p.x, 1084);
        }
        EXPECT_EQ(board->GetPaths()[i]->GetPoints().size(), 12 / k);
    }
    // One update must move the butterfly, which needs the time step made by TickClock at the
    // start.
    const float x = board->GetButterflies()[0]->GetLocalX();
    board->Update();
    EXPECT_NE(board->GetButterflies()[0]->GetLocalX(), x);
}

} // namespace
} // namespace mgtest
