// Whole-program run of the station platform, the adventure scene of level 2:
// a player who has won the harbour opens the platform from the book's
// station sign, finds the four lost things in the suitcase, takes half a
// ticket from it, lights the dark underpass with the lantern and takes the
// other half there, mends the ticket in the inventory, opens the barrier with
// it and climbs to the signal box, the platform's escape scene. The program
// is killed there, once the climb is saved; the next start goes straight back
// up, unlocks the lever with the key from its hook, pulls it and wins the
// platform. Every place clicked is read from the run tree's files.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tolvtest::DefinitionLibrary;
using tolvtest::FrameAt;
using tolvtest::InputScript;
using tolvtest::Picture;
using tolvtest::Point;

Point Plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

// A numeric attribute of the first element of the file that starts so.
std::optional<float> NumberIn(const std::string& text, const std::string& elementStart, const std::string& name) {
    const size_t at = text.find(elementStart);
    if (at == std::string::npos) return std::nullopt;
    const std::string element = text.substr(at, text.find('>', at) - at);
    const std::string value = tolvtest::Attribute(element, name);
    if (value.empty()) return std::nullopt;
    return std::stof(value);
}

// The middle of the instance's first picture, where it lies in the movie.
std::optional<Point> MiddleOf(const DefinitionLibrary& library, const std::string& movie, const std::string& name) {
    const std::optional<Point> at = library.Find(movie, name);
    const Picture picture = tolvtest::ReadPicture(library.PictureOf(library.DefinitionOf(movie, name)));
    if (!at || picture.width == 0) return std::nullopt;
    return Point{at->x + picture.width / 2.0f, at->y + picture.height / 2.0f};
}

// Where the run clicks, worked out from the book, the game panel, the two
// scenes' libraries and their puzzle files.
struct Places {
    Point sign;
    Point suitcase, lantern, darkTicket, gate, door;
    std::vector<Point> lostThings;
    Point ticketHalf, cross;
    std::vector<Point> cells; // the inventory's cells, in order
    Point key, lock, lever;
    std::string problem;

    void Need(const std::optional<Point>& found, Point& into, const std::string& what) {
        if (found) into = *found;
        else if (problem.empty()) problem = "no place for " + what;
    }
};

Places ReadPlaces(const fs::path& game) {
    Places places;
    const DefinitionLibrary book(game / "book/book_library.xml");
    std::optional<Point> sign = book.FindFromTop("btn_station");
    if (sign) sign = Point{sign->x + 40, sign->y + 40};
    places.Need(sign, places.sign, "the station's sign");

    const DefinitionLibrary platform(game / "station_platform/station_platform_library.xml");
    const std::string scene = "station_platform";
    places.Need(tolvtest::SolidPointOfInstance(platform, scene, "suitcase_zone"), places.suitcase, "the suitcase");
    places.Need(tolvtest::SolidPointOfInstance(platform, scene, "lantern_zone"), places.lantern, "the lantern");
    places.Need(MiddleOf(platform, scene, "dark_ticket"), places.darkTicket, "the ticket in the dark");
    places.Need(tolvtest::SolidPointOfInstance(platform, scene, "gate_zone"), places.gate, "the barrier");
    places.Need(MiddleOf(platform, scene, "gate_pass"), places.door, "the door's light");

    // The suitcase's close-up stands where its puzzle file puts it; its border at the popups' default offset.
    const std::string puzzle = tolvtest::ReadFileBytes(game / "input/Levels/puzzles/station_platform.xml");
    const std::optional<float> dx = NumberIn(puzzle, "<POPUP id=\"luggage_popup\"", "dx");
    const std::optional<float> dy = NumberIn(puzzle, "<POPUP id=\"luggage_popup\"", "dy");
    if (!dx || !dy) places.problem = "the close-up has no place";
    const Point popup{dx.value_or(0), dy.value_or(0)};
    for (const char* thing : {"H_1_book", "H_1_glove", "H_1_camera", "H_1_train"}) {
        std::optional<Point> at = tolvtest::SolidPointOfInstance(platform, "sp_luggage_popup", thing);
        if (at) at = Plus(*at, popup);
        places.lostThings.emplace_back();
        places.Need(at, places.lostThings.back(), thing);
    }
    std::optional<Point> half = tolvtest::SolidPointOfInstance(platform, "sp_luggage_popup", "ticket_left_zone");
    if (half) half = Plus(*half, popup);
    places.Need(half, places.ticketHalf, "the ticket half in the suitcase");
    std::optional<Point> cross = MiddleOf(platform, "sp_popup_border", "cross");
    if (cross) cross = Plus(*cross, Point{popup.x - 23, popup.y - 31});
    places.Need(cross, places.cross, "the close-up's cross");

    // The inventory takes the central panel's place in the game panel.
    const DefinitionLibrary panel(game / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> central = panel.Find("GamePanel", "central_panel");
    const std::optional<Point> list = platform.Find("sp_inventory", "list");
    for (int i = 1; i <= 7; ++i) {
        std::optional<Point> cell = MiddleOf(platform, "sp_inv_list", "cell_" + std::to_string(i));
        if (cell && central && list) cell = Plus(Plus(*cell, *central), *list);
        else cell = std::nullopt;
        places.cells.emplace_back();
        places.Need(cell, places.cells.back(), "inventory cell " + std::to_string(i));
    }

    const DefinitionLibrary box(game / "station_platform_escape/station_platform_escape_library.xml");
    const std::string escape = "station_platform_escape";
    places.Need(tolvtest::SolidPointOfInstance(box, escape, "key_zone"), places.key, "the signal box key");
    places.Need(tolvtest::SolidPointOfInstance(box, escape, "lock_zone"), places.lock, "the padlock");
    places.Need(tolvtest::SolidPointOfInstance(box, escape, "lever_zone"), places.lever, "the lever");
    return places;
}

// The saved status of a scene record set to another value.
bool SetSceneStatus(std::string& save, const std::string& scene, int status) {
    const size_t at = save.find("<m_Name type=\"String\" value=\"" + scene + "\"/>");
    if (at == std::string::npos) return false;
    const std::string key = "<m_Status type=\"int\" value=\"";
    const size_t value = save.find(key, at);
    if (value == std::string::npos) return false;
    const size_t end = save.find('"', value + key.size());
    save.replace(value + key.size(), end - value - key.size(), std::to_string(status));
    return true;
}

// The start tag of the saved element that carries the text.
std::string SavedElementWith(const std::string& save, const std::string& text) {
    const size_t at = save.find(text);
    if (at == std::string::npos) return {};
    const size_t start = save.rfind('<', at);
    return save.substr(start, save.find('>', at) - start);
}

// The mean brightness (0-255) of the frame's rectangle.
double Brightness(const Picture& frame, int x0, int y0, int x1, int y1) {
    double sum = 0;
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const uint32_t c = frame.At(x, y);
            sum += ((c >> 16) & 0xFF) * 0.3 + ((c >> 8) & 0xFF) * 0.59 + (c & 0xFF) * 0.11;
        }
    return n ? sum / double(n) : 0;
}

constexpr uint32_t kSignClick = tolvtest::kBoardSignClickMs;
constexpr uint32_t kBoardShown = tolvtest::kBoardShownMs;
constexpr uint32_t kStep = 450;
constexpr uint32_t kTicketRed = 0x8E2A1C;

// The climb's moments, for the frames the first run dumps.
struct Climb {
    InputScript script;
    uint32_t beforeLight = 0, inventory = 0, lit = 0, carried = 0, atTheDoor = 0;
    Point carriedAt{600, 300};
};

Climb ClimbToTheSignalBox(const Places& places) {
    Climb climb;
    InputScript& script = climb.script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    script.Click(t, places.suitcase);
    t += 900; // the close-up opens
    for (const Point& thing : places.lostThings) {
        script.Click(t, thing);
        t += kStep;
    }
    script.Click(t, places.ticketHalf);
    t += 800;
    climb.inventory = t;
    t += 100;
    script.Click(t, places.cross);
    t += kStep;
    climb.beforeLight = t;
    script.Click(t, places.lantern);
    t += kStep;
    // The light follows the cursor into the underpass.
    for (int step = 1; step <= 5; ++step) {
        const int x = int(std::lround(places.lantern.x + (places.darkTicket.x - places.lantern.x) * step / 5));
        const int y = int(std::lround(places.lantern.y + (places.darkTicket.y - places.lantern.y) * step / 5));
        script.Line(std::to_string(t) + " move " + std::to_string(x) + " " + std::to_string(y));
        t += 80;
    }
    t += 200;
    climb.lit = t;
    t += 100;
    script.Click(t, places.darkTicket);
    t += 900;
    // The two halves make one ticket: the first is picked up and put on the second.
    script.Click(t, places.cells[0]);
    t += 150;
    script.Line(std::to_string(t) + " move " + std::to_string(int(climb.carriedAt.x)) + " " +
                std::to_string(int(climb.carriedAt.y)));
    t += 300;
    climb.carried = t;
    t += 100;
    script.Click(t, places.cells[1]);
    t += kStep;
    // The mended ticket opens the barrier; the door behind it leads up to the signal box.
    script.Click(t, places.cells[1]);
    t += 250;
    script.Click(t, places.gate);
    t += 800;
    script.Click(t, places.door);
    climb.atTheDoor = t;
    return climb;
}

TEST(StationPlatformProgram, TheClimbToTheSignalBoxIsSavedAndTheNextStartWinsThePlatform) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const Places places = ReadPlaces(game);
    ASSERT_TRUE(places.problem.empty()) << places.problem;

    // A player who has won the harbour at level 1: the platform is open at level 2.
    tolvtest::Player player;
    ASSERT_TRUE(tolvtest::StartAtLevel(player, 2));
    std::string prepared = player.Save();
    ASSERT_EQ(tolvtest::SceneStatus(prepared, "station_platform"), "2") << "locked until the harbour is won";
    ASSERT_TRUE(SetSceneStatus(prepared, "harbour_pier", 3));
    ASSERT_TRUE(SetSceneStatus(prepared, "station_platform", 0));
    // A player who has switched the tutorial balloons off: none pauses the scene.
    const std::string balloons = R"(<m_TutorialBalloonsEnable type="bool" value="1"/>)";
    const size_t on = prepared.find(balloons);
    ASSERT_NE(on, std::string::npos);
    prepared.replace(on, balloons.size(), R"(<m_TutorialBalloonsEnable type="bool" value="0"/>)");
    player.Write(prepared);

    const Climb climb = ClimbToTheSignalBox(places);
    std::string frames;
    for (uint32_t ms : {climb.inventory, climb.beforeLight, climb.lit, climb.carried})
        frames += (frames.empty() ? "" : ",") + std::to_string(FrameAt(ms));
    {
        // The run would go on idling in the signal box; it is killed once the climb is saved.
        const auto running = player.Start(climb.script, climb.atTheDoor + 60000, frames);
        std::string save;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (std::chrono::steady_clock::now() < deadline) {
            save = player.Save();
            if (tolvtest::SceneStatus(save, "station_platform_escape") == "1") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(tolvtest::SceneStatus(save, "station_platform_escape"), "1") << running->Partial().err;
        EXPECT_TRUE(running->Kill()) << "the run ended before it was killed";
        // The platform's puzzle was saved as the climb left it: the barrier open, the ticket used.
        EXPECT_EQ(tolvtest::Attribute(SavedElementWith(save, R"(id="gate_zone")"), "frame"), "2")
            << "the barrier is saved open";
        EXPECT_EQ(save.find("in_inventory"), std::string::npos) << "nothing is left in the inventory";
        EXPECT_EQ(save.find(R"(<m_Found type="bool" value="0"/>)"), std::string::npos) << "all four things found";
        EXPECT_GE(tolvtest::SavedElements(save, "m_Found").size(), 4u);
    }

    // The frames of the climb: the ticket half in the first cell, the light in the
    // underpass, the half carried under the cursor.
    const Picture inventory = player.Frame(FrameAt(climb.inventory));
    ASSERT_EQ(inventory.width, 1024u) << "frames are dumped";
    const Point cell = places.cells[0];
    EXPECT_GT(inventory.CountNear(int(cell.x) - 38, int(cell.y) - 38, int(cell.x) + 38, int(cell.y) + 38, kTicketRed, 30),
              100u)
        << "the taken half shows in the first cell";
    const Picture dark = player.Frame(FrameAt(climb.beforeLight));
    const Picture lit = player.Frame(FrameAt(climb.lit));
    ASSERT_EQ(dark.width, 1024u);
    ASSERT_EQ(lit.width, 1024u);
    const Point spot = places.darkTicket;
    const int sx = int(spot.x), sy = int(spot.y);
    EXPECT_GT(Brightness(lit, sx - 30, sy - 30, sx + 30, sy + 30), Brightness(dark, sx - 30, sy - 30, sx + 30, sy + 30) + 60)
        << "the lantern lights the underpass around the cursor";
    EXPECT_GT(lit.CountNear(sx - 40, sy - 25, sx + 40, sy + 25, kTicketRed, 30), 60u) << "the half shows in the light";
    const Picture carried = player.Frame(FrameAt(climb.carried));
    ASSERT_EQ(carried.width, 1024u);
    const int cx = int(climb.carriedAt.x), cy = int(climb.carriedAt.y);
    EXPECT_GT(carried.CountNear(cx - 50, cy - 50, cx + 50, cy + 50, kTicketRed, 30), 60u) << "the half follows the cursor";
    EXPECT_LT(carried.CountNear(int(cell.x) - 38, int(cell.y) - 38, int(cell.x) + 38, int(cell.y) + 38, kTicketRed, 30),
              20u)
        << "the carried half has left its cell";

    // The next start goes back up to the signal box: the key, the padlock, the lever.
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    script.Click(t, places.key);
    t += kStep;
    script.Click(t, places.cells[0]);
    t += 250;
    script.Click(t, places.lock);
    t += kStep;
    script.Click(t, places.lever);
    // Back on the platform the signal turns green and the scene is won; the
    // program's close saves the profile.
    const auto won = player.Run(script, t + 1500);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(tolvtest::SceneStatus(save, "station_platform_escape"), "3") << won.err;
    EXPECT_EQ(tolvtest::SceneStatus(save, "station_platform"), "3") << won.err;
    EXPECT_NE(save.find(R"(<m_CurrentLevelNumber type="int" value="2"/>)"), std::string::npos)
        << "the market still waits at level 2";
}

} // namespace
