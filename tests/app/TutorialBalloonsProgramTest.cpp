// A new player meets the tutorial balloons as they come: the book's own
// balloon over its first page, closed by a click once it has been up a
// moment; then, in the Harbour's close-up, the close-up's entering balloon,
// whose "do not show" box switches balloons off for the profile. Places are
// read from the balloons', the book's and the scene's libraries.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using tolvtest::FrameAt;
using tolvtest::Point;
using Library = tolvtest::DefinitionLibrary;

// Where the book and the board put these balloons.
constexpr Point kBookBalloon{222, 200};
constexpr Point kSceneBalloon{160, 160};

constexpr uint32_t kBookBalloonUp = 8000, kBookBalloonClick = 8600, kBookBalloonGone = 9800;
// The scene is given time to load and start on a loaded machine before the crate is clicked.
constexpr uint32_t kSignClick = 10200, kCrateClick = 15200, kSceneBalloonUp = 19800, kBoxClick = 20200,
                   kCrossClick = 20700, kSceneBalloonGone = 21700, kEnd = 22500;

TEST(TutorialBalloonsProgram, ANewPlayerClosesTheBookBalloonAndSwitchesBalloonsOffInACloseUp) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const Library balloons(game / "ui/balloons_library.xml");
    // The cross is the balloon's one dark mark on the light page.
    const tolvtest::Picture crossPicture = tolvtest::ReadPicture(balloons.PictureOf("tut_cross_button", "face_normal"));
    ASSERT_GT(crossPicture.width, 0u) << "the balloons have a cross";
    const std::optional<Point> option = balloons.Find("Game_EnterZoomBalloon", "do_not_show");
    const std::optional<Point> box = balloons.Find("tut_do_not_show", "cb");
    const std::optional<Point> cross = balloons.Find("Game_EnterZoomBalloon", "crossButton");
    ASSERT_TRUE(option && box && cross);
    const std::optional<Point> sign = Library(game / "book/book_library.xml").FindFromTop("btn_harbour");
    ASSERT_TRUE(sign);
    const std::optional<Point> crate = tolvtest::SolidPointOfInstance(
        Library(game / "harbour_pier/harbour_pier_library.xml"), "harbour_pier", "crate_zone");
    ASSERT_TRUE(crate);

    tolvtest::InputScript script;
    script.NewPlayer();
    script.Click(kBookBalloonClick, {kBookBalloon.x + 150, kBookBalloon.y + 60});
    script.Click(kSignClick, {sign->x + 12, sign->y + 12});
    script.Click(kCrateClick, *crate);
    script.Click(kBoxClick, {kSceneBalloon.x + option->x + box->x + 9, kSceneBalloon.y + option->y + box->y + 9});
    script.Click(kCrossClick, {kSceneBalloon.x + cross->x + 13, kSceneBalloon.y + cross->y + 13});
    tolvtest::Player player;
    player.tutorialBalloons = true;
    player.prepare = tolvtest::LeaveOutLetters;
    std::string frames;
    for (uint32_t ms : {kBookBalloonUp, kBookBalloonGone, kSceneBalloonUp, kSceneBalloonGone})
        frames += (frames.empty() ? "" : ",") + std::to_string(FrameAt(ms));
    const tolvtest::ProgramResult run = player.Run(script, kEnd, frames);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    auto shown = [&](uint32_t ms, Point balloon) {
        const tolvtest::Picture frame = player.Frame(FrameAt(ms));
        return frame.width ? tolvtest::Shown(frame, crossPicture, int(balloon.x + cross->x), int(balloon.y + cross->y))
                           : -1.0;
    };
    EXPECT_GT(shown(kBookBalloonUp, kBookBalloon), 0.6) << "the book's balloon is up over the page";
    EXPECT_LT(shown(kBookBalloonGone, kBookBalloon), 0.3) << "a click on it closed it";
    EXPECT_GT(shown(kSceneBalloonUp, kSceneBalloon), 0.6) << "the close-up's entering balloon is up";
    EXPECT_LT(shown(kSceneBalloonGone, kSceneBalloon), 0.3) << "its cross closed it";

    const std::string save = player.Save();
    EXPECT_NE(save.find(R"(<m_TutorialBalloonsEnable type="bool" value="0"/>)"), std::string::npos)
        << "the ticked box switched balloons off";
    for (const char* name : {"Game_EnterBookLevelBalloon", "Game_EnterZoomBalloon"})
        EXPECT_NE(save.find(name), std::string::npos) << name << " is marked shown";
}

} // namespace
