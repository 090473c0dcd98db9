// Whole-program runs of the market's two mini-game boards: a player saved at
// the level that holds the board opens it from the book's market sign, leaves
// it once (the board's deal is saved with the profile), comes back and wins it
// by turning or pairing exactly what the saved deal needs; the saved profile
// then shows the scene completed. Every place clicked is read from the run
// tree's files; the first frame of each board shows its pieces as dealt.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tolvtest::Attribute;
using tolvtest::DecodePicture;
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

constexpr uint32_t kSignClick = 2500;  // the returning player's book is idle by then
constexpr uint32_t kBoardShown = 5000; // the board has started and faded in
constexpr uint32_t kLeave = 5600;

struct Places {
    Point sign, mapButton, messageClick{600, 400};
    std::string problem;
};

// The market's sign in the book and the game panel's way back to the book.
Places ReadPlaces(const fs::path& game) {
    Places places;
    const Library book(game / "book/book_library.xml");
    const std::optional<Point> sign = book.FindFromTop("btn_market");
    if (!sign) places.problem = "the book places no btn_market";
    if (sign) places.sign = {sign->x + 40, sign->y + 40};
    const Library panel(game / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> map = panel.Find("GamePanel", "map_bttn");
    const Picture button = DecodePicture(tolvtest::ReadFileBytes(
        panel.PictureOf(panel.DefinitionOf("GamePanel", "map_bttn"))));
    if (!map || !button.width) places.problem = "the game panel has no map button";
    if (map) places.mapButton = {map->x + button.width / 2.0f, map->y + button.height / 2.0f};
    return places;
}

// Whether a library the game panel's package lists defines the game panel.
bool HasGamePanel(const fs::path& game) {
    const fs::path package = game / "ispypanel";
    const std::string list = tolvtest::ReadFileBytes(package / "libraries.xml");
    static const std::regex file(R"re(<library\s+file="([^"]+)")re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), file); it != std::sregex_iterator(); ++it)
        if (fs::exists(package / (*it)[1].str()) && Library(package / (*it)[1].str()).Has("GamePanel")) return true;
    return false;
}

// Enters the board from the sign, takes its first frames and goes back to the book.
tolvtest::ProgramResult EnterAndLeave(Player& player, const Places& places) {
    InputScript script;
    script.Click(kSignClick, places.sign);
    script.Click(kLeave, places.mapButton);
    return player.Run(script, kLeave + 2500, std::to_string(FrameAt(kBoardShown)));
}

// ---- Pipes --------------------------------------------------------------

// The faces of a piece turn in these cycles; 0 and 15 stay.
int TurnsBetween(int from, int to) {
    static const std::vector<std::vector<int>> cycles = {{1, 2}, {3, 4, 5, 6}, {7, 8, 9, 10}, {11, 12, 13, 14}};
    if (from == to) return 0;
    for (const auto& cycle : cycles) {
        const auto a = std::find(cycle.begin(), cycle.end(), from), b = std::find(cycle.begin(), cycle.end(), to);
        if (a != cycle.end() && b != cycle.end())
            return int(((b - cycle.begin()) - (a - cycle.begin()) + int(cycle.size())) % int(cycle.size()));
    }
    return -1;
}

std::map<std::string, int> SavedPipes(const std::string& save) {
    std::map<std::string, int> frames;
    for (const std::string& element : SavedElements(save, "m_PipesFrames"))
        frames[Attribute(element, "key")] = std::stoi(Attribute(element, "value"));
    return frames;
}

TEST(MinigameContentProgram, ThePipesBoardIsDealtSavedAndWonFromTheMarketSign) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    if (!HasGamePanel(game)) GTEST_SKIP() << "the run tree has no game panel to play a board in";
    const Places places = ReadPlaces(game);
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(game / "market_square/market_square_library.xml");
    // The solved faces, cell by cell, as the board data says the water runs.
    const int solution[36] = {4, 5, 3, 5, 0, 0, 2, 11, 13, 8, 1, 14, 3, 9, 15, 6, 4, 5,
                              5, 2, 3, 9, 10, 2, 2, 8, 9, 6, 11, 2, 3, 6, 3, 1, 1, 6};

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 2));
    const auto entered = EnterAndLeave(player, places);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    const std::string dealt = player.Save();
    const std::map<std::string, int> frames = SavedPipes(dealt);
    ASSERT_EQ(frames.size(), 36u) << entered.err;

    // The board's first frame: every piece shows the face the deal gave it.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    std::set<uint32_t> colours(first.argb.begin(), first.argb.end());
    EXPECT_GT(colours.size(), 1500u) << "the board is drawn";
    std::map<std::string, Point> cells;
    for (const auto& [name, frame] : frames) {
        const std::optional<Point> at = board.Find("market_square", name);
        ASSERT_TRUE(at) << name;
        cells[name] = *at;
        char face[16];
        std::snprintf(face, sizeof face, "face_%02d", frame);
        const Picture picture = DecodePicture(tolvtest::ReadFileBytes(board.PictureOf("ms_pipe", face)));
        ASSERT_GT(picture.width, 0u) << face;
        EXPECT_GT(Shown(first, picture, int(at->x), int(at->y)), 0.9) << name << " shows " << face;
    }

    // Back in: each piece is turned as often as its saved face needs.
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    for (int i = 0; i < 36; ++i) {
        const std::string name = "pipe_" + std::to_string(i / 6) + "_" + std::to_string(i % 6);
        const int turns = TurnsBetween(frames.at(name), solution[i]);
        ASSERT_GE(turns, 0) << name << " cannot reach its face";
        const Point centre{cells[name].x + 42, cells[name].y + 42};
        for (int n = 0; n < turns; ++n, t += 160) script.Click(t, centre);
    }
    // The water runs for a while, the scene-complete message comes up and a
    // click once it has been up a while goes back to the book.
    t += 9000;
    script.Click(t, places.messageClick);
    const auto won = player.Run(script, t + 3000);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "market_square"), "3") << won.err;
    const std::map<std::string, int> solved = SavedPipes(save);
    for (int i = 0; i < 36; ++i) {
        const std::string name = "pipe_" + std::to_string(i / 6) + "_" + std::to_string(i % 6);
        EXPECT_EQ(solved.count(name) ? solved.at(name) : -1, solution[i]) << name;
    }
}

// ---- Rings --------------------------------------------------------------

std::vector<int> SavedRings(const std::string& save) {
    std::vector<int> kinds;
    for (const std::string& element : SavedElements(save, "m_ItemsNumbers[0-9]+"))
        kinds.push_back(std::stoi(Attribute(element, "value")));
    return kinds;
}

std::string SavedPairs(const std::string& save) {
    const std::vector<std::string> found = SavedElements(save, "m_PairsFound");
    return found.empty() ? "(none)" : Attribute(found.front(), "value");
}

TEST(MinigameContentProgram, TheRingsTrayIsDealtSavedAndWonFromTheMarketSign) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    if (!HasGamePanel(game)) GTEST_SKIP() << "the run tree has no game panel to play a board in";
    const Places places = ReadPlaces(game);
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(game / "rings_tray/rings_tray_library.xml");

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 3));
    const auto entered = EnterAndLeave(player, places);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    const std::vector<int> kinds = SavedRings(player.Save());
    ASSERT_EQ(kinds.size(), 25u) << entered.err;

    // Twelve pairs and one odd ring, each cell showing its ring in the first frame.
    std::map<int, std::vector<int>> cellsOfKind;
    for (int i = 0; i < 25; ++i) cellsOfKind[kinds[size_t(i)]].push_back(i);
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    std::vector<Point> cells;
    for (int i = 0; i < 25; ++i) {
        const std::string name = "item_" + std::to_string(i);
        const std::optional<Point> at = board.Find("rings_tray", name);
        ASSERT_TRUE(at) << name;
        cells.push_back(*at);
        char ring[16];
        std::snprintf(ring, sizeof ring, "ring_%02d", kinds[size_t(i)]);
        const Picture picture = DecodePicture(tolvtest::ReadFileBytes(board.PictureOf("mr_cell", ring)));
        ASSERT_GT(picture.width, 0u) << ring;
        const std::optional<Point> inCell = board.Find("mr_cell", ring);
        ASSERT_TRUE(inCell);
        EXPECT_GT(Shown(first, picture, int(at->x + inCell->x), int(at->y + inCell->y)), 0.9) << name << " shows " << ring;
    }
    size_t pairs = 0, singles = 0;
    for (const auto& [kind, list] : cellsOfKind) (list.size() == 2 ? pairs : singles) += 1;
    EXPECT_EQ(pairs, 12u);
    EXPECT_EQ(singles, 1u);
    ASSERT_EQ(cellsOfKind[18].size(), 1u) << "the odd ring is the special one";

    // Back in: one wrong pick first (two different rings), then every pair.
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    auto centre = [&](int i) { return Point{cells[size_t(i)].x + 44, cells[size_t(i)].y + 44}; };
    script.Click(t, centre(cellsOfKind[18][0]));
    script.Click(t + 300, centre(cellsOfKind.begin()->second[0]));
    t += 900;
    for (const auto& [kind, list] : cellsOfKind) {
        if (list.size() != 2) continue;
        script.Click(t, centre(list[0]));
        script.Click(t + 300, centre(list[1]));
        t += 800;
    }
    t += 6000;
    script.Click(t, places.messageClick);
    const auto won = player.Run(script, t + 3000);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "ftm_rings_scene"), "3") << won.err;
    EXPECT_EQ(SavedPairs(save), "12");
    const std::vector<int> left = SavedRings(save);
    ASSERT_EQ(left.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(left[size_t(i)], i == cellsOfKind[18][0] ? 18 : 0) << "cell " << i;
}

} // namespace
