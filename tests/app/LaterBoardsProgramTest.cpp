// Whole-program runs of the boards of levels 5 and 6: the harbour's hedge maze,
// the station's fountain clearing, the market's ring engraving, the harbour's
// conservatory with its butterflies and the station's lost-property office
// with its dictionaries. A player saved at the level opens each from its sign
// in the book and wins it by input worked out from the run tree's files and the
// saved profile (the maze's walls and the walker's saved place, the grime's and
// the sketch's pixels, the items' places); the saved profile then shows the
// scene completed. The maze is left half walked once and resumed where the
// walker stood. Each board's first frame shows its pieces where its data puts them.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tolvtest::FrameAt;
using tolvtest::InputScript;
using tolvtest::Picture;
using tolvtest::Player;
using tolvtest::Point;
using tolvtest::SavedElements;
using tolvtest::SceneStatus;
using tolvtest::Shown;
using tolvtest::StartAtLevel;
using Library = tolvtest::DefinitionLibrary;

constexpr uint32_t kSignClick = tolvtest::kBoardSignClickMs;
constexpr uint32_t kBoardShown = tolvtest::kBoardShownMs;
constexpr uint32_t kMessageWait = 4500; // the scene-complete message takes a late click by then

// Clicks the scene-complete message once it takes a click and runs the visit
// to its end, keeping the board's first frame.
tolvtest::ProgramResult RunToTheMessage(tolvtest::Player& player, tolvtest::InputScript& script, uint32_t t,
                                        tolvtest::Point message) {
    t += kMessageWait;
    script.Click(t, message);
    return player.Run(script, t + 2500, std::to_string(tolvtest::FrameAt(kBoardShown)));
}

fs::path GameDir() { return tolvtest::RunTreeDir() / "game"; }

// The book's sign of a location and the game panel's way back to the book.
struct Places {
    Point sign, mapButton, messageClick{600, 400};
    std::string problem;
};

Places ReadPlaces(const std::string& signName) {
    Places places;
    const Library book(GameDir() / "book/book_library.xml");
    if (const std::optional<Point> sign = book.FindFromTop(signName))
        places.sign = {sign->x + 40, sign->y + 40};
    else
        places.problem = "the book places no " + signName;
    const Library panel(GameDir() / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> map = panel.Find("GamePanel", "map_bttn");
    const Picture button = tolvtest::ReadPicture(panel.PictureOf(panel.DefinitionOf("GamePanel", "map_bttn")));
    if (map && button.width)
        places.mapButton = {map->x + float(button.width) / 2, map->y + float(button.height) / 2};
    else
        places.problem = "the game panel has no map button";
    return places;
}

float SavedFloat(const std::string& save, const std::string& name) {
    const std::vector<std::string> found = SavedElements(save, name);
    return found.empty() ? -1.0f : std::stof(tolvtest::Attribute(found.front(), "value"));
}

// ---- The maze ----------------------------------------------------------------------------

// The walker is a circle of radius 7 that no opaque hedge pixel may touch.
class MazeWalls {
public:
    explicit MazeWalls(Picture hedges) : m_hedges(std::move(hedges)) {}

    // Whether the walker fits at (x, y) with a margin, as the board tests it
    // at twelve points of its rim.
    bool Free(float x, float y, float radius) const {
        if (x - radius < 0 || y - radius < 0 || x + radius > float(m_hedges.width) || y + radius > float(m_hedges.height))
            return false;
        for (float r : {std::min(7.0f, radius), radius})
            for (int a = 0; a < 360; a += 15) {
                const double angle = a * 3.14159265358979 / 180;
                const int px = int(x + r * std::cos(angle)), py = int(y - r * std::sin(angle));
                if (m_hedges.Alpha(px, py) > 127) return false;
            }
        return true;
    }
    static constexpr float kRoom = 9.5f;

    bool Clear(Point a, Point b, float radius) const {
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const int steps = std::max(1, int(length * 2));
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            if (!Free(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, radius)) return false;
        }
        return true;
    }
    // How far the arrow key's steps of 4 take the walker from (x, y).
    float Run(Point from, float dx, float dy) const {
        float run = 0;
        while (run < 400 && Free(from.x + dx * (run + 4), from.y + dy * (run + 4), 7.2f)) run += 4;
        return run;
    }
    // The walker's way from `from` to the gate (x 550 to 650, y up to 60), as
    // straight stretches the walker can be dragged along.
    std::vector<Point> WayOut(Point from) const {
        const int w = int(m_hedges.width), h = int(m_hedges.height);
        // The walk keeps to the middle of the paths: from the nearest point
        // with room around it, then through such points only.
        std::optional<Point> entry;
        for (int r = 0; r < 20 && !entry; ++r)
            for (int dy = -r; dy <= r && !entry; ++dy)
                for (int dx = -r; dx <= r && !entry; ++dx)
                    if (Free(from.x + float(dx), from.y + float(dy), kRoom) && Clear(from, {from.x + float(dx), from.y + float(dy)}, 6.0f))
                        entry = Point{from.x + float(dx), from.y + float(dy)};
        if (!entry) return {};
        std::vector<int> previous(size_t(w) * size_t(h), -2);
        std::deque<int> queue;
        const int start = int(entry->y) * w + int(entry->x);
        previous[size_t(start)] = -1;
        queue.push_back(start);
        int goal = -1;
        while (!queue.empty() && goal < 0) {
            const int at = queue.front();
            queue.pop_front();
            const int x = at % w, y = at / w;
            if (x >= 550 && x <= 650 && y <= 60) goal = at;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const int next = ny * w + nx;
                if (previous[size_t(next)] != -2 || !Free(float(nx), float(ny), kRoom)) continue;
                previous[size_t(next)] = at;
                queue.push_back(next);
            }
        }
        if (goal < 0) return {};
        std::vector<Point> cells;
        for (int at = goal; at >= 0; at = previous[size_t(at)]) cells.push_back({float(at % w), float(at / w)});
        std::reverse(cells.begin(), cells.end());
        std::vector<Point> way{*entry};
        for (size_t i = 0; i + 1 < cells.size();) {
            size_t j = i + 1;
            while (j + 1 < cells.size() && Clear(cells[i], cells[j + 1], 8.5f)) ++j;
            way.push_back(cells[j]);
            i = j;
        }
        return way;
    }

private:
    Picture m_hedges;
};

TEST(LaterBoardsProgram, TheMazeIsLeftHalfWalkedResumedWhereTheWalkerStoodAndWalkedOut) {
    const Places places = ReadPlaces("btn_harbour");
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library maze(GameDir() / "harbour_maze/harbour_maze_library.xml");
    const std::optional<Point> maskAt = maze.Find("harbour_maze", "mask");
    ASSERT_TRUE(maskAt) << "the maze has no walls";
    const MazeWalls walls(tolvtest::ReadPicture(maze.PictureOf(maze.DefinitionOf("hm_maze", "mask"))));
    const Picture shoe = tolvtest::ReadPicture(maze.PictureOf("maze_shoe"));
    const std::optional<Point> shoeAt = maze.Find("maze_shoe", "picture");
    ASSERT_GT(shoe.width, 0u);
    ASSERT_TRUE(shoeAt);

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 5));

    // In, a few steps by an arrow key whose way is open, and back to the book.
    const Point start{610, 740};
    int key = 0;
    float longest = 0;
    for (const auto& [code, dx, dy] : {std::tuple{38, 0, -1}, {37, -1, 0}, {39, 1, 0}})
        if (const float run = walls.Run(start, float(dx), float(dy)); run > longest) key = code, longest = run;
    ASSERT_GE(longest, 16.0f) << "the walker cannot leave its start";
    InputScript leave;
    leave.Click(kSignClick, places.sign);
    leave.Line(std::to_string(kBoardShown + 200) + " key " + std::to_string(key));
    leave.Line(std::to_string(kBoardShown + 500) + " keyup " + std::to_string(key));
    leave.Click(kBoardShown + 900, places.mapButton);
    const auto left = player.Run(leave, kBoardShown + 3000, std::to_string(FrameAt(kBoardShown)));
    ASSERT_FALSE(left.timedOut);
    ASSERT_EQ(left.exitCode, 0) << left.err;
    const std::string halfWay = player.Save();
    const Point stood{SavedFloat(halfWay, "m_ItemX"), SavedFloat(halfWay, "m_ItemY")};
    EXPECT_NE(SceneStatus(halfWay, "harbour_maze"), "3");
    EXPECT_GE(std::hypot(stood.x - start.x, stood.y - start.y), std::min(longest, 40.0f)) << "the key moved the walker";
    ASSERT_TRUE(walls.Free(stood.x, stood.y, 7.0f)) << stood.x << "," << stood.y << left.err;

    // The first frame: the hedges and the walker at its start.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    const Picture hedges = tolvtest::ReadPicture(maze.PictureOf(maze.DefinitionOf("hm_maze", "mask")));
    EXPECT_GT(Shown(first, hedges, int(maskAt->x), int(maskAt->y)), 0.9);
    // The walker is drawn at a place that need not be whole pixels: most of it matches.
    EXPECT_GT(Shown(first, shoe, int(std::lround(start.x + shoeAt->x)), int(std::lround(start.y + shoeAt->y))), 0.6);

    // Back in: the walker stands where it was left; it is picked up there and
    // dragged along the way out that the walls leave.
    InputScript walk;
    walk.Click(kSignClick, places.sign);
    const Point grab{std::round(stood.x), std::round(stood.y)};
    walk.Click(kBoardShown, grab);
    uint32_t t = kBoardShown + 200;
    const std::vector<Point> way = walls.WayOut(grab);
    ASSERT_FALSE(way.empty()) << "no way out from " << stood.x << "," << stood.y;
    ASSERT_LT(way.size(), 300u) << "the way out keeps to straight stretches";
    for (const Point& p : way) {
        walk.Line(std::to_string(t) + " move " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
        t += 50;
    }
    const auto won = RunToTheMessage(player, walk, t, places.messageClick);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const Picture resumed = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(resumed.width, 1024u);
    EXPECT_GT(Shown(resumed, shoe, int(std::lround(stood.x + shoeAt->x)), int(std::lround(stood.y + shoeAt->y))), 0.6)
        << "resumed where left";
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "harbour_maze"), "3") << won.err;
    EXPECT_LE(int(SavedFloat(save, "m_ItemY")), 60) << "the walker stands in the gate";
}

} // namespace

namespace {

// ---- The clearings -----------------------------------------------------------------------

// The box around a picture's pixels that count as grime (alpha above 0x11).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
    void Add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
};

Box GrimeBox(const Picture& picture, Point at, Box box = {}) {
    for (int y = 0; y < int(picture.height); ++y)
        for (int x = 0; x < int(picture.width); ++x)
            if (picture.Alpha(x, y) > 0x11) box.Add(x + int(at.x), y + int(at.y));
    return box;
}

// Presses at `from`, moves the mouse in steps of at most `step` through the
// points, one step a frame, and lets go at the last; returns the time after it.
uint32_t Stroke(InputScript& script, uint32_t t, const std::vector<Point>& points, float step) {
    auto at = [](Point p) { return std::to_string(int(std::lround(p.x))) + " " + std::to_string(int(std::lround(p.y))); };
    script.Line(std::to_string(t) + " move " + at(points.front()));
    script.Line(std::to_string(t + 20) + " down left " + at(points.front()));
    t += 40;
    for (size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1], b = points[i];
        const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step)));
        for (int k = 1; k <= steps; ++k, t += 17) {
            const float f = float(k) / float(steps);
            script.Line(std::to_string(t) + " move " + at({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}));
        }
    }
    script.Line(std::to_string(t + 20) + " up left " + at(points.back()));
    return t + 60;
}

TEST(LaterBoardsProgram, TheFountainIsScrubbedCleanOfBothLayersWithTheBrush) {
    const Places places = ReadPlaces("btn_station");
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(GameDir() / "station_fountain/station_fountain_library.xml");
    const std::optional<Point> brushAt = board.Find("station_fountain", "Brush");
    const Picture brush = tolvtest::ReadPicture(board.PictureOf(board.DefinitionOf("station_fountain", "Brush")));
    ASSERT_TRUE(brushAt);
    ASSERT_GT(brush.width, 0u);
    Box grime;
    std::vector<std::pair<Picture, Point>> layers;
    for (const char* layer : {"Dirty_layer0", "Dirty_layer1"}) {
        const std::optional<Point> at = board.Find("station_fountain", layer);
        Picture picture = tolvtest::ReadPicture(board.PictureOf(board.DefinitionOf("station_fountain", layer)));
        ASSERT_TRUE(at) << layer;
        ASSERT_GT(picture.width, 0u) << layer;
        grime = GrimeBox(picture, *at, grime);
        layers.emplace_back(std::move(picture), *at);
    }
    ASSERT_FALSE(grime.Empty());

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 5));
    // The brush is taken from its rest; then the box of grime is scrubbed row
    // by row, three times over: the top layer goes first, the one under it next.
    InputScript script;
    script.Click(kSignClick, places.sign);
    script.Click(kBoardShown, {brushAt->x + float(brush.width) / 2, brushAt->y + float(brush.height) / 2});
    uint32_t t = kBoardShown + 300;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<Point> rows;
        for (int y = grime.y0 + 10 + pass * 13, row = 0; y <= grime.y1 + 30; y += 40, ++row) {
            const bool right = row % 2 == 0;
            rows.push_back({float(right ? grime.x0 - 20 : grime.x1 + 20), float(y)});
            rows.push_back({float(right ? grime.x1 + 20 : grime.x0 - 20), float(y)});
        }
        t = Stroke(script, t, rows, 22.0f);
    }
    t += kMessageWait + 2000; // the fountain's spray plays out before the message
    script.Click(t, places.messageClick);
    const auto won = player.Run(script, t + 2500, std::to_string(FrameAt(kBoardShown)));
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;

    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    EXPECT_GT(Shown(first, layers[0].first, int(layers[0].second.x), int(layers[0].second.y)), 0.9) << "the moss";
    EXPECT_GT(Shown(first, brush, int(brushAt->x), int(brushAt->y)), 0.8) << "the brush on its rest";
    EXPECT_EQ(SceneStatus(player.Save(), "fountain_clearing_scene_1"), "3") << won.err;
}

// The middles of the picture's separate opaque spots (the sketch's chalk dots).
std::vector<Point> Spots(const Picture& picture) {
    std::vector<Point> spots;
    std::vector<bool> seen(picture.argb.size(), false);
    const int w = int(picture.width), h = int(picture.height);
    for (int start = 0; start < w * h; ++start) {
        if (seen[size_t(start)] || (picture.argb[size_t(start)] >> 24) <= 0x10) continue;
        std::vector<int> stack{start};
        seen[size_t(start)] = true;
        double sx = 0, sy = 0;
        int n = 0;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            sx += at % w, sy += at / w, ++n;
            for (const int next : {at - 1, at + 1, at - w, at + w}) {
                if (next < 0 || next >= w * h || seen[size_t(next)] || (picture.argb[size_t(next)] >> 24) <= 0x10) continue;
                if (std::abs(next % w - at % w) > 1) continue;
                seen[size_t(next)] = true;
                stack.push_back(next);
            }
        }
        spots.push_back({float(sx / n), float(sy / n)});
    }
    return spots;
}

// The spots in strokes: each stroke goes from spot to nearest unvisited spot
// while it lies close; a far one starts a new stroke.
std::vector<std::vector<Point>> Strokes(std::vector<Point> spots, float join) {
    std::vector<std::vector<Point>> strokes;
    while (!spots.empty()) {
        auto leftmost = std::min_element(spots.begin(), spots.end(), [](Point a, Point b) { return a.x < b.x; });
        std::vector<Point> stroke{*leftmost};
        spots.erase(leftmost);
        for (;;) {
            const Point last = stroke.back();
            auto nearest = std::min_element(spots.begin(), spots.end(), [last](Point a, Point b) {
                return std::hypot(a.x - last.x, a.y - last.y) < std::hypot(b.x - last.x, b.y - last.y);
            });
            if (nearest == spots.end() || std::hypot(nearest->x - last.x, nearest->y - last.y) > join) break;
            stroke.push_back(*nearest);
            spots.erase(nearest);
        }
        strokes.push_back(stroke);
    }
    return strokes;
}

TEST(LaterBoardsProgram, TheRingIsEngravedByTracingTheChosenSketchWithThePensNib) {
    const Places places = ReadPlaces("btn_market");
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(GameDir() / "market_engraving/market_engraving_library.xml");
    const std::string pen = board.DefinitionOf("market_engraving", "Brush");
    const std::optional<Point> penAt = board.Find("market_engraving", "Brush");
    const std::optional<Point> nib = board.Find(pen, "point");
    const Picture penPicture = tolvtest::ReadPicture(board.PictureOf(pen));
    const std::optional<Point> choiceAt = board.Find("market_engraving", "text2");
    const Picture choice = tolvtest::ReadPicture(board.PictureOf(board.DefinitionOf("market_engraving", "text2")));
    const std::string sketches = board.DefinitionOf("market_engraving", "Dirty_layer0");
    const std::optional<Point> sketchAt = board.Find("market_engraving", "Dirty_layer0");
    // The second button chooses the sketch of the layer's second frame.
    const std::vector<std::string> frames = {"sketch_1", "sketch_2", "sketch_3"};
    const Picture first_sketch = tolvtest::ReadPicture(board.PictureOf(sketches, frames[0]));
    const Picture sketch = tolvtest::ReadPicture(board.PictureOf(sketches, frames[1]));
    ASSERT_TRUE(penAt && nib && choiceAt && sketchAt);
    ASSERT_GT(penPicture.width, 0u);
    ASSERT_GT(choice.width, 0u);
    ASSERT_GT(sketch.width, 0u);
    // The held pen is centred on the mouse; its nib is where it engraves.
    const Point tip{nib->x - float(penPicture.width) / 2, nib->y - float(penPicture.height) / 2};

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 5));
    InputScript script;
    script.Click(kSignClick, places.sign);
    script.Click(kBoardShown, {choiceAt->x + float(choice.width) / 2, choiceAt->y + float(choice.height) / 2});
    script.Click(kBoardShown + 300, {penAt->x + float(penPicture.width) / 2, penAt->y + float(penPicture.height) / 2});
    uint32_t t = kBoardShown + 600;
    for (const std::vector<Point>& spots : Strokes(Spots(sketch), 16.0f)) {
        std::vector<Point> mouse;
        for (const Point& p : spots) mouse.push_back({p.x + sketchAt->x - tip.x, p.y + sketchAt->y - tip.y});
        if (mouse.size() == 1) mouse.push_back({mouse[0].x + 3, mouse[0].y});
        t = Stroke(script, t, mouse, 1.5f);
    }
    const auto won = RunToTheMessage(player, script, t, places.messageClick);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;

    const Picture shown = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(shown.width, 1024u) << "frames are dumped";
    EXPECT_GT(Shown(shown, first_sketch, int(sketchAt->x), int(sketchAt->y)), 0.9) << "the first sketch before a choice";
    EXPECT_GT(Shown(shown, choice, int(choiceAt->x), int(choiceAt->y)), 0.5) << "the choice buttons";
    EXPECT_EQ(SceneStatus(player.Save(), "jeweler_clearing_scene_1"), "3") << won.err;
}

} // namespace

namespace {

// ---- The hidden-object scenes ------------------------------------------------------------

// Clicks every item twice over, the second time in the other order, so that
// one a butterfly happened to cover is found the second time; a click on an
// item already found is only a wrong click.
uint32_t ClickItems(InputScript& script, uint32_t t, const std::vector<Point>& points) {
    for (int sweep = 0; sweep < 2; ++sweep)
        for (size_t i = 0; i < points.size(); ++i, t += 400)
            script.Click(t, points[sweep == 0 ? i : points.size() - 1 - i]);
    return t;
}

std::vector<Point> ItemPoints(const Library& board, const std::string& movie, const std::vector<std::string>& ids,
                              std::string& problem) {
    std::vector<Point> points;
    for (const std::string& id : ids) {
        if (const std::optional<Point> at = tolvtest::SolidPointOfInstance(board, movie, id))
            points.push_back(*at);
        else
            problem += " " + id;
    }
    return points;
}

// How many of the movie's named instances the frame shows where the library puts them.
int ShownItems(const Picture& frame, const Library& board, const std::string& movie, const std::vector<std::string>& ids) {
    int shown = 0;
    for (const std::string& id : ids) {
        const std::optional<Point> at = board.Find(movie, id);
        const Picture picture = tolvtest::ReadPicture(board.PictureOf(board.DefinitionOf(movie, id)));
        shown += at && picture.width && Shown(frame, picture, int(at->x), int(at->y)) > 0.8;
    }
    return shown;
}

TEST(LaterBoardsProgram, TheConservatorysInsectsAreFoundWhileButterfliesFlyThroughIt) {
    const Places places = ReadPlaces("btn_harbour");
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(GameDir() / "harbour_conservatory/harbour_conservatory_library.xml");
    const std::vector<std::string> ids = tolvtest::ItemIds(GameDir() / "input/Levels/harbour_conservatory.xml");
    ASSERT_GE(ids.size(), 10u);
    std::string problem;
    const std::vector<Point> points = ItemPoints(board, "harbour_conservatory", ids, problem);
    ASSERT_TRUE(problem.empty()) << "no place for" << problem;
    for (const char* butterfly : {"vg_butterfly_light", "vg_butterfly_dark"})
        for (const char* look : {"leftmove", "rightmove"}) EXPECT_TRUE(board.Find(butterfly, look)) << butterfly << look;

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 6));
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = ClickItems(script, kBoardShown, points) + kMessageWait + 1500;
    script.Click(t, places.messageClick);
    const auto won = player.Run(script, t + 2500, std::to_string(FrameAt(kBoardShown)));
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;

    // The butterflies may cover a thing or two of the first frame.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    EXPECT_GE(ShownItems(first, board, "harbour_conservatory", ids), int(ids.size()) - 3);
    EXPECT_EQ(SceneStatus(player.Save(), "harbour_conservatory"), "3") << won.err;
}

TEST(LaterBoardsProgram, TheLostPropertysDictionariesRevealTheNamesAndEverythingIsFound) {
    const Places places = ReadPlaces("btn_station");
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(GameDir() / "station_dictionary/station_dictionary_library.xml");
    const std::vector<std::string> ids = tolvtest::ItemIds(GameDir() / "input/Levels/station_dictionary.xml");
    ASSERT_GE(ids.size(), 10u);
    std::string problem;
    const std::vector<Point> dictionaries = ItemPoints(board, "station_dictionary", {"dictionary_1", "dictionary_2"}, problem);
    const std::vector<Point> points = ItemPoints(board, "station_dictionary", ids, problem);
    ASSERT_TRUE(problem.empty()) << "no place for" << problem;

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 6));
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    for (const Point& p : dictionaries) script.Click(t, p), t += 600;
    for (const Point& p : points) script.Click(t, p), t += 400;
    const auto won = RunToTheMessage(player, script, t, places.messageClick);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;

    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    EXPECT_EQ(ShownItems(first, board, "station_dictionary", ids), int(ids.size()));
    const std::string save = player.Save();
    const std::vector<std::string> store = SavedElements(save, "m_DictionariesFound");
    ASSERT_FALSE(store.empty()) << "the dictionaries are saved";
    EXPECT_EQ(tolvtest::Attribute(store.front(), "value"), "2");
    EXPECT_EQ(SceneStatus(save, "station_dictionary"), "3") << won.err;
}

} // namespace
