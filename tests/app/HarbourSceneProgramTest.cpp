// Whole-program runs of the harbour's hidden-object scene at level 1, from a
// first start: a new player names itself, chooses the game mode, opens the
// harbour from its sign and plays the scene through (every thing on the pier,
// one hint, the bluebird, the crate's close-up), back to the book with level 2
// open; and a run whose clock runs out comes back to the same level with its
// clock restored. Every place clicked is read from the run tree's files.
#include "tests/support/GameContent.h"
#include "tests/support/SavedProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

using tolvtest::FrameAt;
using tolvtest::InputScript;
using tolvtest::ItemIds;
using tolvtest::Picture;
using tolvtest::Point;
using tolvtest::ReadPicture;
using tolvtest::SceneStatus;
using Library = tolvtest::DefinitionLibrary;
using Frame = tolvtest::Picture;

// The first saved clock of the current level's record.
std::string SavedTimeLeft(const std::string& save) {
    static const std::regex time(R"re(<m_TimeLeft type="float" value="([-0-9.]+)"/>)re");
    std::smatch m;
    return std::regex_search(save, m, time) ? std::string(m[1]) : "(no clock)";
}

// What the scene's data says about where to click.
struct SceneMap {
    Point sign;
    std::vector<std::pair<std::string, Point>> items; // the pier's, in item-list order
    Point bluebird;
    Point crate;
    std::vector<std::pair<std::string, Point>> closeUp;
    Point hintButton;
    Point loseOk;
    std::string problem; // empty when everything was found

    void Need(bool ok, const std::string& what) {
        if (!ok && problem.empty()) problem = what;
    }
};

std::optional<Point> ItemPoint(const Library& library, const std::string& scene, const std::string& id) {
    return tolvtest::SolidPointOfInstance(library, scene, id);
}

SceneMap ReadSceneMap(const fs::path& game) {
    SceneMap map;
    // The sign: the harbour's button in the book's top movie.
    const Library book(game / "book/book_library.xml");
    std::optional<Point> sign;
    for (const std::string& top : book.Tops())
        if (!sign) sign = book.Find(top, "btn_harbour");
    map.Need(bool(sign), "the book places no btn_harbour");
    if (sign) map.sign = {sign->x + 12, sign->y + 12};

    const Library pier(game / "harbour_pier/harbour_pier_library.xml");
    for (const std::string& id : ItemIds(game / "input/Levels/harbour_pier.xml")) {
        const std::optional<Point> at = ItemPoint(pier, "harbour_pier", id);
        map.Need(bool(at), "no picture for " + id);
        if (!at) continue;
        if (id.find("Bluebird") != std::string::npos)
            map.bluebird = *at;
        else
            map.items.emplace_back(id, *at);
    }
    const std::optional<Point> crate = ItemPoint(pier, "harbour_pier", "crate_zone");
    map.Need(bool(crate), "no crate");
    if (crate) map.crate = *crate;

    const Library closeUp(game / "harbour_pier_crate/harbour_pier_crate_library.xml");
    for (const std::string& id : ItemIds(game / "input/Levels/harbour_pier_crate.xml")) {
        const std::optional<Point> at = ItemPoint(closeUp, "harbour_pier_crate", id);
        map.Need(bool(at), "no picture for " + id);
        if (at) map.closeUp.emplace_back(id, *at);
    }

    const Library panel(game / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> hint = panel.Find("GamePanel", "hint_bttn");
    const Picture button = ReadPicture(panel.PictureOf(panel.DefinitionOf("GamePanel", "hint_bttn")));
    map.Need(hint && button.width > 0, "no hint button");
    if (hint) map.hintButton = {hint->x + button.width / 2.0f, hint->y + button.height / 2.0f};

    // The lose dialog is centred in the area right of x 200.
    const Picture dialog = ReadPicture(panel.PictureOf("Game_YouLoseDialog"));
    const std::optional<Point> ok = panel.Find("Game_YouLoseDialog", "okButton");
    const Picture okPicture = ReadPicture(panel.PictureOf(panel.DefinitionOf("Game_YouLoseDialog", "okButton")));
    map.Need(ok && dialog.width > 0 && okPicture.width > 0, "no lose dialog");
    if (ok)
        map.loseOk = {std::floor(200 + (824 - float(dialog.width)) / 2) + ok->x + okPicture.width / 2.0f,
                      std::floor((768 - float(dialog.height)) / 2) + ok->y + okPicture.height / 2.0f};
    return map;
}

// Times of the played run, in milliseconds of the program's clock.
constexpr uint32_t kSignClick = 6500;
constexpr uint32_t kFirstFind = 9000;
constexpr uint32_t kFindStep = 700;

// The played run's input and the moments its frames are taken at.
struct Timeline {
    std::string input;
    uint32_t beforeFinds = 0, firstFound = 0, firstGone = 0, closeUp = 0, complete = 0, end = 0;
};

Timeline PlayScript(const SceneMap& map) {
    InputScript script;
    script.NewPlayer();
    Timeline line;
    script.Click(kSignClick, map.sign);
    line.beforeFinds = kFirstFind - 300;
    uint32_t t = kFirstFind;
    // Half the pier, then a hint (the board shows it for a second), then the rest.
    const size_t half = map.items.size() / 2;
    for (size_t i = 0; i < map.items.size(); ++i) {
        if (i == half) {
            script.Click(t, map.hintButton);
            t += 1600;
        }
        script.Click(t, map.items[i].second);
        t += kFindStep;
    }
    line.firstFound = kFirstFind + 500; // its row shows the found mark for a second
    line.firstGone = kFirstFind + 1600; // its found animation is over
    script.Click(t, map.bluebird);
    t += kFindStep;
    script.Click(t, map.crate); // the close-up zooms in
    t += 3000;
    line.closeUp = t - 200;
    for (const auto& [id, at] : map.closeUp) {
        script.Click(t, at);
        t += kFindStep;
    }
    // The close-up zooms out, the scene is won and its message grows; a click once it has
    // been up a while takes the player back to the book.
    t += 9000;
    line.complete = t - 300;
    script.Click(t, Point{600, 400});
    line.end = t + 4000;
    line.input = script.Text();
    return line;
}

struct PlayedRun {
    tolvtest::ProgramResult result;
    std::string save;
    std::map<std::string, std::string> frames; // frame file name -> bytes
};

PlayedRun PlayTheHarbour(const Timeline& line, const fs::path& dumps) {
    tolvtest::TempDir scripts;
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt", line.input);
    tolvtest::ProgramOptions options;
    options.frameLimit = FrameAt(line.end);
    options.timeoutSeconds = 900;
    options.env["TOLV_INPUT_SCRIPT"] = scripts.Path() / "input.txt";
    options.env["TOLV_FRAME_DUMP"] = dumps.string();
    std::ostringstream frames;
    frames << FrameAt(line.beforeFinds) << ',' << FrameAt(line.firstFound) << ',' << FrameAt(line.firstGone) << ','
           << FrameAt(line.closeUp) << ',' << FrameAt(line.complete);
    options.env["TOLV_FRAME_DUMP_FRAMES"] = frames.str();
    options.prepare = tolvtest::LeaveOutLetters;
    PlayedRun run;
    run.result = tolvtest::RunProgram(options);
    run.save = tolvtest::ReadSavedProfile(run.result.home->Path());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dumps, ec))
        run.frames[entry.path().filename().string()] = tolvtest::ReadFileBytes(entry.path());
    return run;
}

Frame ReadFrame(const std::map<std::string, std::string>& frames, unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", number);
    const auto found = frames.find(name);
    return found == frames.end() ? Frame{} : tolvtest::DecodePicture(found->second);
}

// The find list's rows as the game panel's library lays them out: the
// central panel's place, and 20 units a row from 50 down (its rows' layout).
struct ListRows {
    int x0 = 0, x1 = 0, firstY = 0, step = 20, height = 18;
};

TEST(HarbourSceneProgram, ANewPlayerPlaysTheHarbourThrough) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const SceneMap map = ReadSceneMap(game);
    ASSERT_TRUE(map.problem.empty()) << map.problem;
    ASSERT_GE(map.items.size(), 15u);
    ASSERT_FALSE(map.closeUp.empty());
    const Library panel(game / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> list = panel.Find("GamePanel", "central_panel");
    ASSERT_TRUE(list);
    const ListRows rows{int(list->x) + 20, int(list->x) + 170, int(list->y) + 50};

    const Timeline line = PlayScript(map);
    tolvtest::TempDir first, second;
    const PlayedRun run = PlayTheHarbour(line, first.Path());
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.err.find("no board can be made"), std::string::npos) << run.result.err;
    EXPECT_EQ(run.result.err.find("not loaded"), std::string::npos) << run.result.err;

    EXPECT_EQ(SceneStatus(run.save, "harbour_pier"), "3") << run.result.err;
    EXPECT_EQ(SceneStatus(run.save, "harbour_pier_crate"), "3");
    EXPECT_EQ(SceneStatus(run.save, "station_platform"), "0") << "winning the pier opens the station platform";
    EXPECT_NE(run.save.find(R"(<m_BluebirdsFound type="int" value="1"/>)"), std::string::npos);
    // Every thing of the pier and of the close-up is on the saved list, found.
    for (const auto& [id, at] : map.items)
        EXPECT_NE(run.save.find("<m_ID type=\"String\" value=\"" + id + "\"/>"), std::string::npos) << id;
    EXPECT_EQ(run.save.find(R"(<m_Found type="bool" value="0"/>)"), std::string::npos) << "nothing left to find";

    // The scene before any find: a full picture, and a text on every row of the list.
    const Frame before = ReadFrame(run.frames, FrameAt(line.beforeFinds));
    ASSERT_EQ(before.width, 1024u) << "frames are dumped";
    EXPECT_GT(before.Colours(200, 0, 1024, 768), 2000u);
    const uint32_t ink = 0x3A2A1C, strike = 0x8E2A1C;
    for (size_t r = 0; r < map.items.size(); ++r) {
        const int y = rows.firstY + rows.step * int(r);
        EXPECT_GT(before.CountNear(rows.x0, y, rows.x1, y + rows.height, ink), 15u) << "row " << r;
    }
    EXPECT_EQ(before.CountNear(rows.x0, rows.firstY, rows.x1, rows.firstY + 20 * int(map.items.size()), strike), 0u);
    // Right after the first find its row carries the found mark; once its animation is
    // over the thing is gone from the pier.
    const Frame marked = ReadFrame(run.frames, FrameAt(line.firstFound));
    ASSERT_EQ(marked.width, 1024u);
    EXPECT_GT(marked.CountNear(rows.x0, rows.firstY, rows.x1, rows.firstY + 20 * int(map.items.size()), strike), 100u);
    const Frame gone = ReadFrame(run.frames, FrameAt(line.firstGone));
    ASSERT_EQ(gone.width, 1024u);
    const Point at = map.items.front().second;
    EXPECT_NE(gone.At(int(at.x), int(at.y)), before.At(int(at.x), int(at.y))) << map.items.front().first;
    // The close-up fills the screen with its own picture; the message shows its banner.
    const Frame closeUp = ReadFrame(run.frames, FrameAt(line.closeUp));
    ASSERT_EQ(closeUp.width, 1024u);
    EXPECT_GT(closeUp.Colours(200, 0, 1024, 768), 2000u);

    // The won scene's banner carries its own line in the label's gold.
    const Frame complete = ReadFrame(run.frames, FrameAt(line.complete));
    ASSERT_EQ(complete.width, 1024u);
    EXPECT_GT(complete.CountNear(250, 372, 930, 428, 0xE8C76A, 30), 800u) << "the banner's title is drawn";
    // Back in the book, the next level is open.
    EXPECT_NE(run.save.find(R"(<m_CurrentLevelNumber type="int" value="2"/>)"), std::string::npos);

    // The same input gives the same frames and the same files.
    const PlayedRun again = PlayTheHarbour(line, second.Path());
    EXPECT_EQ(again.save, run.save);
    EXPECT_TRUE(again.frames == run.frames) << "the frames differ between two identical runs";
}

TEST(HarbourSceneProgram, ALostSceneStartsTheLevelAgainWithItsClock) {
    const SceneMap map = ReadSceneMap(tolvtest::RunTreeDir() / "game");
    ASSERT_TRUE(map.problem.empty()) << map.problem;
    InputScript script;
    script.NewPlayer();
    script.Click(kSignClick, map.sign);
    // Three seconds on the clock run out; the lose dialog's OK goes back to the book.
    script.Click(kFirstFind + 5000, map.loseOk);
    tolvtest::TempDir scripts;
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt", script.Text());
    tolvtest::ProgramOptions options;
    options.frameLimit = FrameAt(kFirstFind + 8000);
    options.timeoutSeconds = 300;
    options.env["TOLV_INPUT_SCRIPT"] = scripts.Path() / "input.txt";
    options.prepare = [](const fs::path& tree) {
        tolvtest::LeaveOutLetters(tree);
        const fs::path levels = tree / "game/input/levels.xml";
        std::string text = tolvtest::ReadFileBytes(levels);
        const std::string from = R"(<LEVEL number="1" locationsPage="page_station" minutes="20,15")";
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), R"(<LEVEL number="1" locationsPage="page_station" minutes="0.05")");
        tolvtest::WriteFileBytes(levels, text);
    };
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string save = tolvtest::ReadSavedProfile(result.home->Path());
    EXPECT_NE(save.find(R"(<m_CurrentLevelNumber type="int" value="1"/>)"), std::string::npos)
        << save.substr(0, 400);
    EXPECT_EQ(SavedTimeLeft(save), "3.000000") << result.err;
    EXPECT_EQ(SceneStatus(save, "harbour_pier"), "0");
    // The seconds played before the loss stay counted.
    static const std::regex realTime(R"re(<m_RealTime type="int" value="([0-9]+)"/>)re");
    std::smatch played;
    ASSERT_TRUE(std::regex_search(save, played, realTime));
    EXPECT_GE(std::stoi(played[1]), 3) << "the scene was played until its clock ran out";
}

} // namespace
