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
#include <cstdio>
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
    return player.Run(script, t + 6000, dumps);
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

// ---- The poster puzzle -------------------------------------------------------

struct SavedPiece {
    unsigned state = 0; // 0 free, 1 placed, 2 leads a group, 3 in a group
    Point centre;
    int orientation = 0;
};

std::vector<SavedPiece> SavedPieces(const std::string& save) {
    std::vector<SavedPiece> pieces;
    static const std::regex record(R"re(<m_vData([0-9]+) type="RObject">([\s\S]*?)</m_vData\1>)re");
    auto value = [](const std::string& body, const std::string& name) {
        const std::vector<std::string> found = SavedElements(body, name);
        return found.empty() ? std::string("0") : Attribute(found.front(), "value");
    };
    for (auto it = std::sregex_iterator(save.begin(), save.end(), record); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[2];
        SavedPiece piece;
        piece.state = unsigned(std::stoul(value(body, "uiState")));
        piece.centre = {std::stof(value(body, "rotationPt\\.x")), std::stof(value(body, "rotationPt\\.y"))};
        piece.orientation = std::stoi(value(body, "orientation"));
        pieces.push_back(piece);
    }
    return pieces;
}

// A piece's footprint on the table: a quarter turn swaps its sides.
struct Footprint {
    Point centre;
    float halfWidth = 0, halfHeight = 0;
    bool Holds(Point p, float inset = 0) const {
        return std::abs(p.x - centre.x) < halfWidth - inset && std::abs(p.y - centre.y) < halfHeight - inset;
    }
};

Footprint FootprintOf(const SavedPiece& piece, const Picture& picture) {
    const bool across = (piece.orientation / 90) % 2 == 1;
    const float w = float(across ? picture.height : picture.width), h = float(across ? picture.width : picture.height);
    return {piece.centre, w / 2, h / 2};
}

TEST(MinigameBoardsProgram, TheStationPosterIsScatteredAndPutTogetherFromTheStationSign) {
    BOARD_FIXTURE(fixture, "btn_station");
    const Library board(fixture.game / "station_jigsaw/station_jigsaw_library.xml");
    struct Piece {
        Picture picture;
        Point target; // the middle of its place in the frame
    };
    std::vector<Piece> pieces;
    for (int n = 1; board.Find("station_jigsaw", "piece_" + std::to_string(n)); ++n) {
        const std::string name = "piece_" + std::to_string(n);
        const Point at = *board.Find("station_jigsaw", name);
        Piece piece;
        piece.picture = tolvtest::ReadPicture(board.PictureOf(board.DefinitionOf("station_jigsaw", name)));
        ASSERT_GT(piece.picture.width, 0u) << name;
        piece.target = {at.x + piece.picture.width / 2.0f, at.y + piece.picture.height / 2.0f};
        pieces.push_back(piece);
    }
    ASSERT_EQ(pieces.size(), 15u);

    Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 3));
    const auto entered = tolvtest::EnterBoardAndLeave(player, fixture.road);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    const std::vector<SavedPiece> dealt = SavedPieces(player.Save());
    ASSERT_EQ(dealt.size(), pieces.size()) << entered.err;
    std::vector<Footprint> footprints;
    for (size_t i = 0; i < dealt.size(); ++i) {
        EXPECT_EQ(dealt[i].state, 0u) << "piece " << i + 1 << " lies loose";
        EXPECT_NE(dealt[i].orientation % 360, 0) << "piece " << i + 1 << " lies turned";
        footprints.push_back(FootprintOf(dealt[i], pieces[i].picture));
    }

    // The first frame shows each piece at its saved place, turned as saved,
    // wherever no other piece may lie over it.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_TRUE(IsDrawn(first));
    size_t checked = 0;
    for (size_t i = 0; i < dealt.size(); ++i) {
        const double a = dealt[i].orientation * M_PI / 180.0;
        const Picture& picture = pieces[i].picture;
        size_t seen = 0, same = 0;
        for (uint32_t py = 4; py + 4 < picture.height; py += 4)
            for (uint32_t px = 4; px + 4 < picture.width; px += 4) {
                const float dx = px + 0.5f - picture.width / 2.0f, dy = py + 0.5f - picture.height / 2.0f;
                const Point on{float(dealt[i].centre.x + std::cos(a) * dx - std::sin(a) * dy),
                               float(dealt[i].centre.y + std::sin(a) * dx + std::cos(a) * dy)};
                if (on.x < 0 || on.y < 0 || on.x >= 1024 || on.y >= 768) continue;
                bool covered = false;
                for (size_t j = 0; j < footprints.size() && !covered; ++j)
                    covered = j != i && footprints[j].Holds(on, -2);
                if (covered) continue;
                ++seen;
                same += tolvtest::NearColour(first.At(int(on.x), int(on.y)), picture.At(int(px), int(py)), 40);
            }
        if (seen < 20) continue;
        ++checked;
        EXPECT_GT(double(same) / double(seen), 0.8) << "piece " << i + 1 << " is drawn where it was saved";
    }
    EXPECT_GE(checked, 5u) << "enough pieces lie in the open to be seen";

    // Back in: each piece in turn, taken where no loose piece lies over it,
    // turned upright by clicks and dragged to its place.
    InputScript script;
    script.Click(kSignClick, fixture.road.sign);
    uint32_t t = kBoardShown;
    std::vector<bool> done(pieces.size(), false);
    auto move = [&](uint32_t ms, Point p) {
        script.Line(std::to_string(ms) + " move " + std::to_string(int(std::lround(p.x))) + " " +
                    std::to_string(int(std::lround(p.y))));
    };
    for (size_t round = 0; round < pieces.size(); ++round) {
        // A loose piece with a point no other loose piece may cover: first
        // well inside it, then (pieces dealt nearly on top of each other) by
        // its edge where it sticks out from under the others.
        size_t pick = pieces.size();
        Point grab;
        for (const float step : {6.0f, 1.0f}) {
            const float margin = step > 1 ? 6.0f : 2.0f, clearance = step > 1 ? 3.0f : 2.0f;
            for (size_t i = 0; i < pieces.size() && pick == pieces.size(); ++i) {
                if (done[i]) continue;
                const Footprint& f = footprints[i];
                for (float y = f.centre.y - f.halfHeight + margin; y < f.centre.y + f.halfHeight - margin && pick == pieces.size(); y += step)
                    for (float x = f.centre.x - f.halfWidth + margin; x < f.centre.x + f.halfWidth - margin; x += step) {
                        bool covered = false;
                        for (size_t j = 0; j < pieces.size() && !covered; ++j)
                            covered = j != i && !done[j] && footprints[j].Holds({x, y}, -clearance);
                        if (!covered) {
                            pick = i, grab = {x, y};
                            break;
                        }
                    }
            }
            if (pick < pieces.size()) break;
        }
        if (pick == pieces.size()) {
            std::string where;
            for (size_t i = 0; i < pieces.size(); ++i)
                if (!done[i])
                    where += " " + std::to_string(i + 1) + "@" + std::to_string(int(footprints[i].centre.x)) + "," +
                             std::to_string(int(footprints[i].centre.y));
            FAIL() << "every loose piece is covered:" << where;
        }
        const int turns = ((360 - dealt[pick].orientation % 360) % 360) / 90;
        for (int n = 0; n < turns; ++n, t += 160) {
            script.Click(t, grab);
            grab = footprints[pick].centre; // on top from the first click on
        }
        const Point to{grab.x + pieces[pick].target.x - footprints[pick].centre.x,
                       grab.y + pieces[pick].target.y - footprints[pick].centre.y};
        move(t, grab);
        script.Line(std::to_string(t + 20) + " down left " + std::to_string(int(std::lround(grab.x))) + " " +
                    std::to_string(int(std::lround(grab.y))));
        for (int step = 1; step <= 4; ++step)
            move(t + 20 + 40 * uint32_t(step), {grab.x + (to.x - grab.x) * step / 4, grab.y + (to.y - grab.y) * step / 4});
        script.Line(std::to_string(t + 220) + " up left " + std::to_string(int(std::lround(to.x))) + " " +
                    std::to_string(int(std::lround(to.y))));
        done[pick] = true;
        t += 320;
    }
    // The pieces fade into the whole poster, then the scene is complete.
    const auto won = FinishAndLeave(player, script, fixture.road, t + 3400);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "fountain_jigsaw_scene"), "3") << won.err;
    const std::vector<SavedPiece> solved = SavedPieces(save);
    ASSERT_EQ(solved.size(), pieces.size());
    for (size_t i = 0; i < solved.size(); ++i) {
        EXPECT_EQ(solved[i].state, 1u) << "piece " << i + 1 << " is in its place";
        EXPECT_EQ(solved[i].orientation, 0) << "piece " << i + 1;
    }
}

// ---- The tangled door ----------------------------------------------------------

std::vector<int> SavedStrands(const std::string& save) {
    std::vector<int> present;
    for (const std::string& element : SavedElements(save, "m_ItemActivities[0-9]+"))
        present.push_back(std::stoi(Attribute(element, "value")));
    return present;
}

// Strand number to the strands lying over it, from the options file.
std::map<int, std::vector<int>> ReadCrossers(const fs::path& file, const std::string& scene) {
    std::map<int, std::vector<int>> crossers;
    const std::string text = tolvtest::ReadFileBytes(file);
    const size_t level = text.find("sceneName=\"" + scene + "\"");
    if (level == std::string::npos) return crossers;
    const std::string body = text.substr(level, text.find("</LEVEL>", level) - level);
    static const std::regex string(R"re(<STRING number="([0-9]+)">([\s\S]*?)</STRING>)re");
    static const std::regex crosser(R"re(<CROSSER number="([0-9]+)")re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), string); it != std::sregex_iterator(); ++it) {
        const std::string over = (*it)[2];
        for (auto c = std::sregex_iterator(over.begin(), over.end(), crosser); c != std::sregex_iterator(); ++c)
            crossers[std::stoi((*it)[1])].push_back(std::stoi((*c)[1]));
    }
    return crossers;
}

TEST(MinigameBoardsProgram, TheHarbourDoorsVinesArePulledAwayTopFirstFromTheHarbourSign) {
    BOARD_FIXTURE(fixture, "btn_harbour");
    const Library board(fixture.game / "harbour_unravel/harbour_unravel_library.xml");
    struct Strand {
        Point at;
        Picture picture; // as it lies
    };
    std::vector<Strand> strands;
    for (int n = 1; board.Find("harbour_unravel", "Vine_" + std::to_string(n)); ++n) {
        const std::string name = "Vine_" + std::to_string(n), definition = board.DefinitionOf("harbour_unravel", name);
        Strand strand{*board.Find("harbour_unravel", name), {}};
        char lying[32]; // frame 0's picture; the shadow beside it takes no clicks
        std::snprintf(lying, sizeof lying, "vine_%02d_0.png", n);
        strand.picture = tolvtest::ReadPicture(board.PictureOf(definition, lying));
        ASSERT_GT(strand.picture.width, 0u) << name;
        strands.push_back(strand);
    }
    ASSERT_GE(strands.size(), 15u);
    const auto crossers = ReadCrossers(fixture.game / "input/Unravel_options.xml", "entry_door_unravel_scene");
    ASSERT_FALSE(crossers.empty());

    Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 4));
    const auto entered = tolvtest::EnterBoardAndLeave(player, fixture.road);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    std::vector<int> present = SavedStrands(player.Save());
    ASSERT_EQ(present.size(), strands.size()) << entered.err;
    EXPECT_EQ(std::count(present.begin(), present.end(), 1), 14) << "a new door keeps fourteen vines";

    // Whether strand i shows at a board point, and whether a present strand drawn later covers it.
    auto opaque = [&](size_t i, int x, int y) {
        const int px = x - int(strands[i].at.x), py = y - int(strands[i].at.y);
        return px >= 0 && py >= 0 && px < int(strands[i].picture.width) && py < int(strands[i].picture.height) &&
               strands[i].picture.Alpha(px, py) > 200;
    };
    auto openPoints = [&](size_t i, int stride) {
        std::vector<Point> open;
        const Strand& s = strands[i];
        for (int py = 0; py < int(s.picture.height); py += stride)
            for (int px = 0; px < int(s.picture.width); px += stride) {
                const int x = int(s.at.x) + px, y = int(s.at.y) + py;
                if (!opaque(i, x, y) || x >= 1024 || y >= 768) continue;
                bool covered = false;
                for (size_t j = i + 1; j < strands.size() && !covered; ++j)
                    for (int d = -3; d <= 3 && !covered; d += 3)
                        covered = present[j] && (opaque(j, x + d, y) || opaque(j, x, y + d));
                if (!covered) open.push_back({float(x), float(y)});
            }
        return open;
    };

    // The first frame: each vine still there shows where nothing lies over it.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_TRUE(IsDrawn(first));
    // The vine under the mouse (where the sign was clicked) is lit; it is not compared.
    size_t lit = strands.size();
    for (size_t i = strands.size(); i-- > 0 && lit == strands.size();)
        if (present[i] && opaque(i, int(fixture.road.sign.x), int(fixture.road.sign.y))) lit = i;
    for (size_t i = 0; i < strands.size(); ++i) {
        const std::vector<Point> open = openPoints(i, 3);
        if (open.size() < 20 || i == lit) continue;
        size_t same = 0;
        for (const Point& p : open)
            same += tolvtest::NearColour(first.At(int(p.x), int(p.y)),
                                         strands[i].picture.At(int(p.x - strands[i].at.x), int(p.y - strands[i].at.y)), 40);
        const double share = double(same) / double(open.size());
        if (present[i]) EXPECT_GT(share, 0.8) << "vine " << i + 1 << " is shown";
        else EXPECT_LT(share, 0.5) << "vine " << i + 1 << " was taken away by the deal";
    }

    // Back in: a vine still held down by two others is refused, then each
    // time a vine with at most one present vine over it is pulled away.
    InputScript script;
    script.Click(kSignClick, fixture.road.sign);
    uint32_t t = kBoardShown;
    auto held = [&](size_t i) {
        int over = 0;
        if (auto found = crossers.find(int(i)); found != crossers.end())
            for (int j : found->second) over += present[size_t(j)];
        return over;
    };
    auto pull = [&](size_t i) {
        const std::vector<Point> open = openPoints(i, 2);
        EXPECT_FALSE(open.empty()) << "vine " << i + 1 << " can be reached";
        if (open.empty()) return;
        const Point p = open[open.size() / 2];
        script.Line(std::to_string(t) + " move " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
        script.Click(t + 100, p);
        t += 300;
    };
    for (size_t i = 0; i < strands.size(); ++i)
        if (present[i] && held(i) >= 2 && !openPoints(i, 2).empty()) {
            pull(i); // refused: it stays
            t += 1000;
            break;
        }
    for (int left = int(std::count(present.begin(), present.end(), 1)); left > 0; --left) {
        size_t next = strands.size();
        for (size_t i = strands.size(); i-- > 0;)
            if (present[i] && held(i) <= 1) {
                next = i;
                break;
            }
        ASSERT_LT(next, strands.size()) << "no vine can go";
        pull(next);
        present[next] = 0;
    }
    const auto won = FinishAndLeave(player, script, fixture.road, t);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "entry_door_unravel_scene"), "3") << won.err;
    const std::vector<int> left = SavedStrands(save);
    EXPECT_EQ(std::count(left.begin(), left.end(), 1), 0) << "no vine is left on the door";
}

// ---- The waiting room's cards --------------------------------------------------

// Runs of at least `least` neighbouring lines (columns or rows) that the test marks.
std::vector<std::pair<int, int>> Runs(const std::vector<bool>& marked, int least) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < int(marked.size());) {
        if (!marked[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < int(marked.size()) && marked[size_t(j)]) ++j;
        if (j - i >= least) runs.push_back({i, j});
        i = j;
    }
    return runs;
}

// The middles of the face-down cards the frame shows: where the back's own colour fills columns and rows.
std::vector<Point> CardsShown(const Picture& frame, const Picture& back) {
    const uint32_t colour = back.At(int(back.width / 2), int(back.height / 4));
    std::vector<bool> columns(frame.width, false), rows(frame.height, false);
    for (uint32_t x = 190; x < frame.width; ++x)
        columns[x] = frame.CountNear(int(x), 0, int(x) + 1, int(frame.height), colour, 24) > back.height / 3;
    for (uint32_t y = 0; y < frame.height; ++y)
        rows[y] = frame.CountNear(190, int(y), int(frame.width), int(y) + 1, colour, 24) > back.width / 3;
    std::vector<Point> cards;
    for (const auto& [x0, x1] : Runs(columns, int(back.width) / 2))
        for (const auto& [y0, y1] : Runs(rows, int(back.height) / 2)) {
            const Point centre{(x0 + x1) / 2.0f, (y0 + y1) / 2.0f};
            if (frame.CountNear(int(centre.x) - 4, int(centre.y) - 4, int(centre.x) + 4, int(centre.y) + 4, colour, 60) ||
                Shown(frame, back, int(centre.x - back.width / 2.0f), int(centre.y - back.height / 2.0f)) > 0.5)
                cards.push_back(centre);
        }
    return cards;
}

TEST(MinigameBoardsProgram, TheWaitingRoomCardsAreTurnedUpAndClearedFromTheStationSign) {
    BOARD_FIXTURE(fixture, "btn_station");
    const Library board(fixture.game / "station_cards/station_cards_library.xml");
    const Picture back = tolvtest::ReadPicture(board.PictureOf("Tarnwick_ConCardBack"));
    ASSERT_GT(back.width, 0u);
    std::vector<Picture> faces;
    for (int f = 0;; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "face_%02d", f);
        const Picture face = tolvtest::ReadPicture(board.PictureOf("ConCard", name));
        if (!face.width) break;
        faces.push_back(face);
    }
    ASSERT_GE(faces.size(), 10u);

    // A first visit turns the cards up two by two, as a player learning the
    // table would, and goes back to the book; the table each new visit deals
    // is the same, so a second visit clears it pair by pair.
    Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 4));
    InputScript peek;
    peek.Click(kSignClick, fixture.road.sign);
    peek.Line(std::to_string(kBoardShown - 200) + " move 600 720");
    const auto shown = player.Run(peek, kBoardShown + 200, std::to_string(FrameAt(kBoardShown)));
    ASSERT_FALSE(shown.timedOut);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_TRUE(IsDrawn(first));
    const std::vector<Point> cards = CardsShown(first, back);
    ASSERT_EQ(cards.size(), 20u) << "four rows of five cards lie face down";
    for (const Point& c : cards)
        EXPECT_GT(Shown(first, back, int(c.x - back.width / 2.0f), int(c.y - back.height / 2.0f)), 0.8);

    constexpr uint32_t kTurn = 1000; // two cards up, shown, tested and turned back
    InputScript learn;
    learn.Click(kSignClick, fixture.road.sign);
    std::string dumps;
    for (size_t i = 0; i + 1 < cards.size(); i += 2) {
        const uint32_t t = kBoardShown + uint32_t(i / 2) * kTurn;
        learn.Click(t, cards[i]);
        learn.Click(t + 100, cards[i + 1]);
        dumps += (dumps.empty() ? "" : ",") + std::to_string(FrameAt(t + 520));
    }
    const uint32_t learnt = kBoardShown + uint32_t(cards.size() / 2) * kTurn;
    learn.Click(learnt + 200, fixture.road.mapButton);
    const auto looked = player.Run(learn, learnt + 2500, dumps);
    ASSERT_FALSE(looked.timedOut);
    ASSERT_EQ(looked.exitCode, 0) << looked.err;
    std::map<int, std::vector<size_t>> placesOfFace;
    for (size_t i = 0; i < cards.size(); ++i) {
        const Picture frame = player.Frame(FrameAt(kBoardShown + uint32_t(i / 2) * kTurn + 520));
        int best = -1;
        double bestShown = 0.6;
        for (size_t f = 0; f < faces.size(); ++f) {
            const double s = Shown(frame, faces[f], int(cards[i].x - faces[f].width / 2.0f),
                                   int(cards[i].y - faces[f].height / 2.0f));
            if (s > bestShown) bestShown = s, best = int(f);
        }
        ASSERT_GE(best, 0) << "card " << i << " shows a face when turned up";
        placesOfFace[best].push_back(i);
    }
    for (const auto& [face, places] : placesOfFace) EXPECT_EQ(places.size(), 2u) << "face " << face << " is a pair";

    InputScript clear;
    clear.Click(kSignClick, fixture.road.sign);
    uint32_t t = kBoardShown;
    for (const auto& [face, places] : placesOfFace) {
        if (places.size() != 2) continue;
        clear.Click(t, cards[places[0]]);
        clear.Click(t + 100, cards[places[1]]);
        t += 700; // both turned up, shown and vanished
    }
    // The glow over the cleared table ends the scene.
    const auto won = FinishAndLeave(player, clear, fixture.road, t + 2000);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "pm_scene_from_restaurant_scene_1"), "3") << won.err;
    EXPECT_NE(save.find(R"(<m_IsFirstPMSceneCompleted type="bool" value="1"/>)"), std::string::npos)
        << "the won game is not dealt again";
}

} // namespace
