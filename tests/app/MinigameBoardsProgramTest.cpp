// Whole-program runs of the mini-game boards of levels 3 and 4: a player
// saved at the board's level opens it from the book, leaves it once (the
// board's deal is saved with the profile, or read from what the board shows),
// comes back and wins it by exactly what that deal needs; the saved profile
// then shows the scene completed. Every place clicked is read from the run
// tree's files; the first frame of each board shows its pieces as dealt.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tolvtest::Attribute;
using tolvtest::BoardRoad;
using tolvtest::FrameAt;
using tolvtest::InputScript;
using tolvtest::Picture;
using tolvtest::Player;
using tolvtest::Point;
using tolvtest::SavedElements;
using tolvtest::SceneStatus;
using tolvtest::Shown;
using Library = tolvtest::DefinitionLibrary;

constexpr uint32_t kSignClick = tolvtest::kBoardSignClickMs;
constexpr uint32_t kBoardShown = tolvtest::kBoardShownMs;

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The board's first frame is drawn: not one flat colour.
::testing::AssertionResult IsDrawn(const Picture& frame) {
    if (frame.width != 1024) return ::testing::AssertionFailure() << "no frame was dumped";
    const size_t colours = frame.Colours(190, 0, 1024, 768);
    if (colours < 1500) return ::testing::AssertionFailure() << "the board shows only " << colours << " colours";
    return ::testing::AssertionSuccess();
}

// The middle of the pixels that changed between two frames, right of the game panel.
std::optional<Point> ChangeBetween(const Picture& before, const Picture& after) {
    double sx = 0, sy = 0;
    size_t changed = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 190; x < 1024; ++x)
            if (!tolvtest::NearColour(before.At(x, y), after.At(x, y), 40)) {
                sx += x, sy += y;
                ++changed;
            }
    if (changed < 30) return std::nullopt;
    return Point{float(sx / double(changed)), float(sy / double(changed))};
}

struct Fixture {
    fs::path game = tolvtest::RunTreeDir() / "game";
    BoardRoad road;
    std::string skip;

    explicit Fixture(const std::string& sign) {
        if (!tolvtest::HasGamePanel(game)) skip = "the run tree has no game panel to play a board in";
        road = tolvtest::ReadBoardRoad(game, sign);
    }
};

#define BOARD_FIXTURE(name, sign)                             \
    Fixture name(sign);                                       \
    if (!name.skip.empty()) GTEST_SKIP() << name.skip;        \
    ASSERT_TRUE(name.road.problem.empty()) << name.road.problem

// Ends a winning run: the scene-complete message comes up and a click once it
// has been up a while goes back to the book.
tolvtest::ProgramResult FinishAndLeave(Player& player, InputScript& script, const BoardRoad& road, uint32_t t,
                                       const std::string& dumps = {}) {
    script.Click(t + 4000, road.messageClick);
    return player.Run(script, t + 7000, dumps);
}

// ---- Spot the difference ----------------------------------------------------

struct Difference {
    std::string name;
    Point art;                // top left of its thing, in the half that shows it
    Picture picture;          // its thing
    Point centre, twinCentre; // the thing's middle and the same spot in the other half
};

std::map<std::string, Difference> ReadDifferences(const Library& board, const std::string& movie) {
    std::map<std::string, Difference> found;
    const std::optional<Point> left = board.Find(movie, "area_left"), right = board.Find(movie, "area_right");
    if (!left || !right) return found;
    const std::string options = tolvtest::ReadFileBytes(tolvtest::RunTreeDir() / "game/input/FTD_options.xml");
    static const std::regex item(R"re(<FTDITEM\s+id="([^"]+)")re");
    for (auto it = std::sregex_iterator(options.begin(), options.end(), item); it != std::sregex_iterator(); ++it) {
        Difference d;
        d.name = (*it)[1];
        const std::string definition = board.DefinitionOf(movie, d.name);
        const std::optional<Point> art = board.Find(definition, "art");
        if (!art) continue;
        d.art = *art;
        d.picture = tolvtest::ReadPicture(board.PictureOf(definition, "art"));
        d.centre = {art->x + d.picture.width / 2.0f, art->y + d.picture.height / 2.0f};
        const float across = right->x - left->x;
        d.twinCentre = {d.centre.x + (art->x < right->x ? across : -across), d.centre.y};
        found[d.name] = d;
    }
    return found;
}

// The saved deal: each difference's name with whether it is dealt and found.
std::map<std::string, std::pair<bool, bool>> SavedDifferences(const std::string& save) {
    std::map<std::string, std::pair<bool, bool>> deal;
    static const std::regex entry(R"re(<m_Data key="([^"]+)"[^>]*>([\s\S]*?)</m_Data>)re");
    auto isTrue = [](const std::vector<std::string>& e) {
        return !e.empty() && (Attribute(e.front(), "value") == "1" || Attribute(e.front(), "value") == "true");
    };
    for (auto it = std::sregex_iterator(save.begin(), save.end(), entry); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[2];
        deal[(*it)[1]] = {isTrue(SavedElements(body, "bActive")), isTrue(SavedElements(body, "bFound"))};
    }
    return deal;
}

// The difference whose spot (in either half) lies nearest the point.
std::string NearestDifference(const std::map<std::string, Difference>& differences,
                              const std::vector<std::string>& among, Point at) {
    std::string best;
    double bestDistance = 1e9;
    for (const std::string& name : among) {
        const Difference& d = differences.at(name);
        const double distance = std::min(Distance(d.centre, at), Distance(d.twinCentre, at));
        if (distance < bestDistance) bestDistance = distance, best = name;
    }
    return bestDistance < 90 ? best : std::string("(none near " + std::to_string(int(at.x)) + "," +
                                                  std::to_string(int(at.y)) + ")");
}

TEST(MinigameBoardsProgram, TheHarbourDifferencesAreDealtHintedAndFoundFromTheHarbourSign) {
    BOARD_FIXTURE(fixture, "btn_harbour");
    const Library board(fixture.game / "harbour_ftd/harbour_ftd_library.xml");
    const std::map<std::string, Difference> differences = ReadDifferences(board, "harbour_ftd");
    ASSERT_GE(differences.size(), 8u);

    Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 3));
    const auto entered = tolvtest::EnterBoardAndLeave(player, fixture.road);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    const auto deal = SavedDifferences(player.Save());
    ASSERT_EQ(deal.size(), differences.size()) << entered.err;
    std::vector<std::string> dealt;
    for (const auto& [name, state] : deal) {
        ASSERT_TRUE(differences.count(name)) << name;
        EXPECT_FALSE(state.second) << name << " is not found yet";
        if (state.first) dealt.push_back(name);
    }
    ASSERT_EQ(dealt.size(), 8u) << "five easy and three hard differences are dealt";

    // The first frame shows the dealt things and none of the others.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_TRUE(IsDrawn(first));
    for (const auto& [name, d] : differences) {
        const double shown = Shown(first, d.picture, int(d.art.x), int(d.art.y));
        if (deal.at(name).first) EXPECT_GT(shown, 0.85) << name << " is dealt and shown";
        else EXPECT_LT(shown, 0.6) << name << " is not dealt and not shown";
    }

    // Back in: a hint first, then every dealt difference but one is clicked
    // (every other one on its twin spot), a hint again, and the last one.
    InputScript script;
    script.Click(kSignClick, fixture.road.sign);
    std::vector<unsigned> dumps;
    auto hint = [&](uint32_t t) {
        script.Line(std::to_string(t) + " move " + std::to_string(int(fixture.road.hintButton.x)) + " " +
                    std::to_string(int(fixture.road.hintButton.y)));
        script.Click(t + 200, fixture.road.hintButton);
        dumps.push_back(FrameAt(t + 150));
        dumps.push_back(FrameAt(t + 400));
    };
    uint32_t t = kBoardShown;
    hint(t);
    t += 1600;
    for (size_t i = 0; i + 1 < dealt.size(); ++i, t += 400) {
        const Difference& d = differences.at(dealt[i]);
        script.Click(t, i % 2 ? d.twinCentre : d.centre);
    }
    t += 600;
    hint(t);
    t += 1600;
    script.Click(t, differences.at(dealt.back()).centre);
    std::string list;
    for (unsigned n : dumps) list += (list.empty() ? "" : ",") + std::to_string(n);
    const auto won = FinishAndLeave(player, script, fixture.road, t, list);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;

    // The first hint points at a dealt difference; the second, with all but
    // one found, at the one still to find.
    const std::optional<Point> firstHint = ChangeBetween(player.Frame(dumps[0]), player.Frame(dumps[1]));
    ASSERT_TRUE(firstHint) << "the first hint shows nothing";
    EXPECT_NE(NearestDifference(differences, dealt, *firstHint).find("diff_"), std::string::npos);
    const std::optional<Point> lastHint = ChangeBetween(player.Frame(dumps[2]), player.Frame(dumps[3]));
    ASSERT_TRUE(lastHint) << "the second hint shows nothing";
    EXPECT_EQ(NearestDifference(differences, dealt, *lastHint), dealt.back());

    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "vowmere_bouquet_ftd_scene"), "3") << won.err;
    for (const auto& [name, state] : SavedDifferences(save))
        EXPECT_EQ(state.second, deal.at(name).first) << name << " is found exactly when dealt";
}

} // namespace
