// Whole-program run of the market baker's cake: a player saved at level 4
// opens it from the market's sign and ices every sugar piece by carrying the
// tubes onto them, with a colouring worked out from the cake's neighbour
// pairs, so no two neighbours share a colour; the saved profile then shows
// the scene completed. Every place is read from the run tree's library.
#include "game/minigames/paint/PaintNeighbours.h"
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tolvtest::FrameAt;
using tolvtest::InputScript;
using tolvtest::Picture;
using tolvtest::Player;
using tolvtest::Point;
using Library = tolvtest::DefinitionLibrary;

constexpr int kPieces = 30;
// The tubes in the order of the colour numbers the test gives out.
const char* const kTubes[] = {"white", "coral", "yellow", "green", "blue"};
constexpr int kColours = 5;

bool Touch(int a, int b) {
    for (const auto& pair : kCakePairs)
        if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a)) return true;
    return false;
}

// A colouring of pieces 1..30 in five colours, by backtracking; empty when there is none.
bool Colour(std::vector<int>& colours, int piece) {
    if (piece > kPieces) return true;
    for (int c = 0; c < kColours; ++c) {
        bool free = true;
        for (int other = 1; other < piece && free; ++other) free = !(colours[size_t(other)] == c && Touch(piece, other));
        if (!free) continue;
        colours[size_t(piece)] = c;
        if (Colour(colours, piece + 1)) return true;
    }
    colours[size_t(piece)] = -1;
    return false;
}

std::string PieceName(int n) { return "paint_cp_" + std::to_string(n); }

Point Plus(Point a, float x, float y) { return {a.x + x, a.y + y}; }

TEST(PaintCakeProgram, TheMarketCakeIsIcedWithNoTwoNeighboursAlikeFromTheMarketSign) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    if (!tolvtest::HasGamePanel(game)) GTEST_SKIP() << "the run tree has no game panel to play a board in";
    const tolvtest::BoardRoad road = tolvtest::ReadBoardRoad(game, "btn_market");
    ASSERT_TRUE(road.problem.empty()) << road.problem;
    const Library cake(game / "paint_cake/paint_cake_library.xml");

    // Each piece's middle; the pieces' pictures are centred on their places.
    std::vector<Point> pieces(kPieces + 1);
    for (int n = 1; n <= kPieces; ++n) {
        const auto at = cake.Find("paint_cake", PieceName(n));
        ASSERT_TRUE(at) << PieceName(n);
        pieces[size_t(n)] = *at;
    }
    const std::string pieceMovie = cake.DefinitionOf("paint_cake", PieceName(1));
    const Picture white = tolvtest::ReadPicture(cake.PictureOf(pieceMovie, "sugar_white"));
    ASSERT_GT(white.width, 0u);
    const auto sugarAt = cake.Find(pieceMovie, "sugar_white");
    ASSERT_TRUE(sugarAt);

    // Where to click a tube at home and where to hold it so its point is on a spot:
    // a carried tube is centred on the mouse.
    struct Tube {
        Point home, pointToMouse;
    };
    std::vector<Tube> tubes;
    for (const char* colour : kTubes) {
        const std::string name = std::string("paint_tube_") + colour;
        const std::string movie = cake.DefinitionOf("paint_cake", name);
        const auto at = cake.Find("paint_cake", name);
        const auto point = cake.Find(movie, "paint_tube_point");
        const Picture placed = tolvtest::ReadPicture(cake.PictureOf(movie, "placed_tube"));
        const Picture taken = tolvtest::ReadPicture(cake.PictureOf(movie, "taken_tube"));
        const Picture tip = tolvtest::ReadPicture(cake.PictureOf(movie, "paint_tube_point"));
        ASSERT_TRUE(at && point && placed.width && taken.width && tip.width) << name;
        tubes.push_back({Plus(*at, placed.width / 2.0f, placed.height / 2.0f),
                         {taken.width / 2.0f - point->x - tip.width / 2.0f,
                          taken.height / 2.0f - point->y - tip.height / 2.0f}});
    }

    std::vector<int> colours(kPieces + 1, -1);
    ASSERT_TRUE(Colour(colours, 1));

    // A spot on the table off the cake, where a tube is put back.
    Point aside{230, 100};
    for (int n = 1; n <= kPieces; ++n)
        ASSERT_GT(std::hypot(pieces[size_t(n)].x - aside.x, pieces[size_t(n)].y - aside.y), 80.0) << n;

    Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 4));
    InputScript script;
    script.Click(tolvtest::kBoardSignClickMs, road.sign);
    uint32_t t = tolvtest::kBoardShownMs + 200;
    auto carry = [&](const Tube& tube, Point to) {
        const Point mouse = Plus(to, tube.pointToMouse.x, tube.pointToMouse.y);
        script.Line(std::to_string(t) + " move " + std::to_string(int(std::lround(mouse.x))) + " " +
                    std::to_string(int(std::lround(mouse.y))));
        script.Click(t + 100, mouse);
        t += 250;
    };
    for (int c = 0; c < kColours; ++c) {
        std::vector<int> mine;
        for (int n = 1; n <= kPieces; ++n)
            if (colours[size_t(n)] == c) mine.push_back(n);
        if (mine.empty()) continue;
        script.Click(t, tubes[size_t(c)].home);
        t += 250;
        for (int n : mine) carry(tubes[size_t(c)], pieces[size_t(n)]);
        if (c + 1 < kColours) carry(tubes[size_t(c)], aside);
        t += 100;
    }
    const uint32_t shown = FrameAt(tolvtest::kBoardShownMs);
    script.Click(t + 3000, road.messageClick);
    const auto won = player.Run(script, t + 5000, std::to_string(shown));
    ASSERT_FALSE(won.timedOut);
    ASSERT_EQ(won.exitCode, 0) << won.err;

    // The first frame shows every piece, still white, where the library places it.
    const Picture first = player.Frame(shown);
    ASSERT_EQ(first.width, 1024u) << "no frame was dumped";
    for (int n = 1; n <= kPieces; ++n)
        EXPECT_GT(tolvtest::Shown(first, white, int(pieces[size_t(n)].x + sugarAt->x),
                                  int(pieces[size_t(n)].y + sugarAt->y)),
                  0.8)
            << PieceName(n);

    const std::string save = player.Save();
    EXPECT_EQ(tolvtest::SceneStatus(save, "paint_cake_scene"), "3") << won.err;
    // The saved colours are the tubes' colour numbers (white 0, coral 1, yellow 3, green 4, blue 5).
    const int tubeColour[] = {0, 1, 3, 4, 5};
    const std::vector<std::string> saved = tolvtest::SavedElements(save, "m_AreaPiecesColors[0-9]+");
    ASSERT_EQ(saved.size(), size_t(kPieces));
    for (int n = 1; n <= kPieces; ++n)
        EXPECT_EQ(tolvtest::Attribute(saved[size_t(n - 1)], "value"), std::to_string(tubeColour[colours[size_t(n)]]))
            << PieceName(n);
}

} // namespace
