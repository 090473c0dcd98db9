// Whole-program runs of the market's fountain and street. A player saved at
// level 6 opens the fountain from the market sign, drags
// the coins (and any ring) off each lost thing until a press finds it, and wins
// the scene; the saved profile shows it completed with every thing found. A
// player saved at level 7 opens the street and watches it live: the lady
// changes after a while, the storm lights the sky, a bag sways and a vehicle
// crosses. Every place pressed or looked at is read from the run tree's files.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tolvtest::FrameAt;
using tolvtest::Picture;
using tolvtest::Point;

constexpr uint32_t kSignClick = tolvtest::kBoardSignClickMs;
// The sign's entering effect has played and the scene is up.
constexpr uint32_t kSceneUp = kSignClick + 1500;

std::optional<Point> MarketSign(const fs::path& game) {
    const tolvtest::DefinitionLibrary book(game / "book/book_library.xml");
    const std::optional<Point> sign = book.FindFromTop("btn_market");
    if (!sign) return std::nullopt;
    return Point{sign->x + 40, sign->y + 40};
}

// ---- The fountain -------------------------------------------------------------

struct LostThing {
    std::string id;
    Point press;     // its solid point, where the player presses
    Point at;        // its place in the board movie
    Picture picture; // what it looks like
};

// Spots along the basin's far edge, clear of every lost thing, where dragged coins are left.
std::vector<Point> DumpSpots(const std::vector<LostThing>& things) {
    std::vector<Point> spots;
    for (float x = 960; x >= 260 && spots.size() < 4; x -= 50) {
        const Point spot{x, 40};
        const bool clear = std::all_of(things.begin(), things.end(), [&](const LostThing& thing) {
            return std::hypot(thing.press.x - spot.x, thing.press.y - spot.y) > 160;
        });
        if (clear) spots.push_back(spot);
    }
    return spots;
}

// A press on the point dragged to the spot in small steps and let go there:
// it carries away the coin or ring lying on top, or finds the thing when
// nothing lies on it any more.
void DragAway(tolvtest::InputScript& script, uint32_t ms, Point from, Point to) {
    const int x = int(std::lround(from.x)), y = int(std::lround(from.y));
    script.Line(std::to_string(ms) + " move " + std::to_string(x) + ' ' + std::to_string(y));
    script.Line(std::to_string(ms + 20) + " down left " + std::to_string(x) + ' ' + std::to_string(y));
    constexpr int kSteps = 8;
    for (int s = 1; s <= kSteps; ++s) {
        const long px = std::lround(from.x + (to.x - from.x) * s / kSteps);
        const long py = std::lround(from.y + (to.y - from.y) * s / kSteps);
        script.Line(std::to_string(ms + 20 + 34 * s) + " move " + std::to_string(px) + ' ' + std::to_string(py));
    }
    script.Line(std::to_string(ms + 40 + 34 * kSteps) + " up left " + std::to_string(long(to.x)) + ' ' +
                std::to_string(long(to.y)));
}
constexpr uint32_t kDragTime = 40 + 34 * 8 + 80;
// Presses per thing: the coins heaped on it, perhaps a copy or a ring placed
// over it, and the press that finds it.
constexpr int kPressesPerThing = 4;

TEST(MarketFountainProgram, TheCoinsAreDraggedOffEveryLostThingAndTheSceneIsWon) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const std::optional<Point> sign = MarketSign(game);
    ASSERT_TRUE(sign) << "the book places no btn_market";
    const tolvtest::DefinitionLibrary fountain(game / "market_fountain/market_fountain_library.xml");
    std::vector<LostThing> things;
    for (const std::string& id : tolvtest::ItemIds(game / "input/Levels/market_fountain.xml")) {
        LostThing thing{id, {}, {}, tolvtest::ReadPicture(fountain.PictureOf(fountain.DefinitionOf("market_fountain", id)))};
        const std::optional<Point> press = tolvtest::SolidPointOfInstance(fountain, "market_fountain", id);
        const std::optional<Point> at = fountain.Find("market_fountain", id);
        ASSERT_TRUE(press && at && thing.picture.width) << "no picture for " << id;
        thing.press = *press;
        thing.at = *at;
        things.push_back(std::move(thing));
    }
    ASSERT_GE(things.size(), 5u);
    const std::vector<Point> spots = DumpSpots(things);
    ASSERT_GE(spots.size(), 2u) << "no room along the basin's edge";

    tolvtest::Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 6));
    tolvtest::InputScript script;
    script.Click(kSignClick, *sign);
    // The runs leave the tutorial balloons out, so the board plays once it is up.
    const uint32_t heaped = kSceneUp + 1500;
    uint32_t t = heaped + 400;
    size_t spot = 0;
    for (const LostThing& thing : things)
        for (int n = 0; n < kPressesPerThing; ++n, t += kDragTime) DragAway(script, t, thing.press, spots[spot++ % spots.size()]);
    // The last find's animation, then the scene-complete message; a click once it
    // has been up a while goes back to the book.
    t += 8000;
    script.Click(t, Point{600, 400});
    const tolvtest::ProgramResult run = player.Run(script, t + 2500, std::to_string(FrameAt(heaped)));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // Before any drag every lost thing lies under coins.
    const Picture first = player.Frame(FrameAt(heaped));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    for (const LostThing& thing : things)
        EXPECT_LT(tolvtest::Shown(first, thing.picture, int(thing.at.x), int(thing.at.y)), 0.8)
            << thing.id << " lies in the open";

    const std::string save = player.Save();
    EXPECT_EQ(tolvtest::SceneStatus(save, "fountain_rummage_scene_1"), "3") << run.err;
    for (const LostThing& thing : things)
        EXPECT_NE(save.find("<m_ID type=\"String\" value=\"" + thing.id + "\"/>"), std::string::npos) << thing.id;
    EXPECT_EQ(save.find(R"(<m_Found type="bool" value="0"/>)"), std::string::npos) << "nothing left to find";
}

// ---- The street ---------------------------------------------------------------

// The share of the rectangle's pixels (every 2nd) whose colour differs between the frames.
double Changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    size_t all = 0, changed = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2, ++all) changed += !tolvtest::NearColour(a.At(x, y), b.At(x, y), 30);
    return all ? double(changed) / double(all) : 0.0;
}

// The mean brightness (0 to 255) of the rectangle, every 4th pixel.
double Brightness(const Picture& frame, int x0, int y0, int x1, int y1) {
    double sum = 0;
    size_t n = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4, ++n) {
            const uint32_t c = frame.At(x, y);
            sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        }
    return n ? sum / double(n) / 3.0 : 0.0;
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where the bags hang: each bag's place and the size of its view's first
// picture, widened by a little for the sway.
Box BagsBox(const tolvtest::DefinitionLibrary& library, const std::string& popup, Point origin) {
    Box box{100000, 100000, -100000, -100000};
    const Picture view = tolvtest::ReadPicture(library.PictureOf(library.DefinitionOf(popup, "bag_view")));
    for (int n = 1; view.width; ++n) {
        const std::optional<Point> at = library.Find(popup, "bag_" + std::to_string(n));
        if (!at) break;
        box.x0 = std::min(box.x0, int(origin.x + at->x) - 10);
        box.y0 = std::min(box.y0, int(origin.y + at->y));
        box.x1 = std::max(box.x1, int(origin.x + at->x + view.width) + 10);
        box.y1 = std::max(box.y1, int(origin.y + at->y + view.height));
    }
    return box;
}

TEST(MarketStreetProgram, TheStreetsLivingPartsChangeOverTime) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const std::optional<Point> sign = MarketSign(game);
    ASSERT_TRUE(sign) << "the book places no btn_market";
    const tolvtest::DefinitionLibrary street(game / "market_street/market_street_library.xml");
    const std::string board = "market_street";
    auto place = [&](const std::string& name) { return street.Find(board, name).value_or(Point{-1, -1}); };
    const Point lady = place("lady_spopup"), bags = place("bags_spopup"), cars = place("cars_spopup");
    ASSERT_GE(lady.x, 0);
    ASSERT_GE(bags.x, 0);
    ASSERT_GE(cars.x, 0);
    const std::string ladyMovie = street.DefinitionOf(board, "lady_spopup");
    const Picture waiting = tolvtest::ReadPicture(street.PictureOf(ladyMovie, "waiting"));
    const Picture waving = tolvtest::ReadPicture(street.PictureOf(ladyMovie, "waving"));
    ASSERT_TRUE(waiting.width && waving.width) << "the lady has two looks";
    const Box bagBox = BagsBox(street, street.DefinitionOf(board, "bags_spopup"), bags);
    ASSERT_LT(bagBox.x0, bagBox.x1);
    // The road the vehicles keep to: from the top of the highest vehicle (dropped 30 units
    // as it loads) to the bottom of the lowest, at 0.7 of its size.
    const std::string traffic = street.DefinitionOf(board, "cars_spopup");
    int roadTop = 768, roadBottom = 0;
    for (const char* vehicle : {"bus_1_l", "bus_1_r", "car_1_l", "car_1_r"}) {
        const std::optional<Point> at = street.Find(traffic, vehicle);
        const Picture picture = tolvtest::ReadPicture(street.PictureOf(street.DefinitionOf(traffic, vehicle)));
        ASSERT_TRUE(at && picture.width) << vehicle;
        roadTop = std::min(roadTop, int(cars.y + at->y + 30));
        roadBottom = std::max(roadBottom, int(cars.y + at->y + 30 + picture.height * 0.7f));
    }
    // The sky at the right, which the storm's shade covers.
    const Picture shade = tolvtest::ReadPicture(street.PictureOf(street.DefinitionOf(board, "dark_spopup"), "shade"));
    ASSERT_GT(shade.height, 60u);
    const Box sky{600, 0, 1000, int(shade.height) / 2};


    tolvtest::Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 7));
    tolvtest::InputScript script;
    script.Click(kSignClick, *sign);
    // The frames: one right after the street comes up, then every half second
    // for eleven seconds (the storm, the bags, the lady), then every second and
    // a half until the slowest first vehicle has crossed.
    const uint32_t shown = kSceneUp;
    std::vector<unsigned> frames{FrameAt(shown)};
    for (uint32_t ms = shown + 500; ms <= shown + 11500; ms += 500) frames.push_back(FrameAt(ms));
    const size_t early = frames.size();
    for (uint32_t ms = shown + 13000; ms <= shown + 26500; ms += 1500) frames.push_back(FrameAt(ms));
    std::string list;
    for (unsigned f : frames) list += (list.empty() ? "" : ",") + std::to_string(f);
    const tolvtest::ProgramResult run = player.Run(script, frames.back() * 1000 / 60 + 100, list);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("no board can be made"), std::string::npos) << run.err;

    std::vector<Picture> seen;
    for (unsigned f : frames) {
        seen.push_back(player.Frame(f));
        ASSERT_EQ(seen.back().width, 1024u) << "frame " << f << " is dumped";
    }
    const Picture& first = seen.front();
    // The lady waits at first and has changed a few seconds later.
    EXPECT_GT(tolvtest::Shown(first, waiting, int(lady.x), int(lady.y)), 0.8) << "the lady waits";
    const Picture later = player.Frame(FrameAt(shown + 7000));
    EXPECT_GT(tolvtest::Shown(later, waving, int(lady.x), int(lady.y)), 0.8) << "the lady has changed";
    // Lightning lights the shaded sky at least once.
    double darkest = 1e9, brightest = 0;
    for (size_t i = 0; i < early; ++i) {
        const double b = Brightness(seen[i], sky.x0, sky.y0, sky.x1, sky.y1);
        darkest = std::min(darkest, b);
        brightest = std::max(brightest, b);
    }
    EXPECT_GT(brightest - darkest, 15.0) << "no flash lit the sky";
    // A bag sways (and may show another bag).
    double bagChange = 0;
    for (size_t i = 1; i < early; ++i)
        bagChange = std::max(bagChange, Changed(first, seen[i], bagBox.x0, bagBox.y0, bagBox.x1, bagBox.y1));
    EXPECT_GT(bagChange, 0.05) << "no bag moved";
    // A vehicle crosses the road once its first wait is over.
    double roadChange = 0;
    for (size_t i = early; i < seen.size(); ++i)
        roadChange = std::max(roadChange, Changed(first, seen[i], 190, roadTop, 1024, roadBottom));
    EXPECT_GT(roadChange, 0.03) << "no vehicle crossed between rows " << roadTop << " and " << roadBottom;
}

} // namespace
