// Whole-program runs of the sample game's letters, calls, keypad and code
// lock: the harbour pier's letter comes up from its sign, ignores a click in
// its first second and goes with the next one, after which the sign opens
// the pier; at level 7 the harbour master calls from the book, the call is
// answered and put down, and in the harbour office the keypad takes a wrong
// number and then the monitor's, the lock refuses a wrong code and opens on
// the right one, the gate's number opens the door and the call that follows
// ends the scene. Every place clicked is read from the run tree's files.
#include "tests/support/GameContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using tolvtest::FrameAt;
using tolvtest::InputScript;
using tolvtest::Picture;
using tolvtest::Player;
using tolvtest::Point;
using tolvtest::SceneStatus;
using tolvtest::Shown;
using tolvtest::StartAtLevel;
using Library = tolvtest::DefinitionLibrary;

constexpr float kScreenWidth = 1024, kScreenHeight = 768;

// A modal screen is centred on the screen by its size.
Point Centred(const Picture& back) {
    return {std::floor((kScreenWidth - float(back.width)) / 2), std::floor((kScreenHeight - float(back.height)) / 2)};
}

// The saved record of the scene, from its name to the next scene's.
std::string SceneRecord(const std::string& save, const std::string& scene) {
    const size_t at = save.find("<m_Name type=\"String\" value=\"" + scene + "\"/>");
    if (at == std::string::npos) return {};
    const size_t next = save.find("<m_Name type=\"String\" value=\"", at + 1);
    return save.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

// The saved frame number of the scene popup in the scene's puzzle.
std::string PopupFrame(const std::string& record, const std::string& popup) {
    const std::regex element("<SCENE_POPUP[^>]*\\bid=\"" + popup + "\"[^>]*>");
    std::smatch m;
    if (!std::regex_search(record, m, element)) return "(no popup)";
    return tolvtest::Attribute(m[0], "frame");
}

struct Letters {
    Point sign;             // the harbour's sign in the book
    Picture paper, seal;    // the letter's paper, and its seal (red, unlike the book's pages)
    Point paperAt, sealAt;
    Picture panel;          // the scenes' game panel, at the screen's left
    Picture phoneBack, ringing, quiet; // the call's screen and two of its faces
    Point phoneAt, faceAt, phoneOk;
    std::string problem;

    void Need(bool ok, const std::string& what) {
        if (!ok && problem.empty()) problem = what;
    }
};

Letters ReadLetters(const fs::path& game) {
    Letters l;
    const Library book(game / "book/book_library.xml");
    const std::optional<Point> sign = book.FindFromTop("btn_harbour");
    l.Need(bool(sign), "the book places no btn_harbour");
    if (sign) l.sign = {sign->x + 12, sign->y + 12};

    const Library letters(game / "letters/letters_library.xml");
    l.paper = tolvtest::ReadPicture(letters.PictureOf("harbour_pier_letter", "paper"));
    l.Need(l.paper.width > 0, "the pier's letter has no paper");
    l.paperAt = Centred(l.paper);
    l.seal = tolvtest::ReadPicture(letters.PictureOf("harbour_pier_letter", "seal"));
    const std::optional<Point> seal = letters.Find("harbour_pier_letter", "seal");
    l.Need(seal && l.seal.width > 0, "the pier's letter has no seal");
    if (seal) l.sealAt = {l.paperAt.x + seal->x, l.paperAt.y + seal->y};
    const Library panel(game / "ispypanel/ispypanel_library.xml");
    l.panel = tolvtest::ReadPicture(panel.PictureOf("GamePanel", "panel_back"));
    l.Need(l.panel.width > 0 && panel.Find("GamePanel", "panel_back"), "the game panel has no picture");

    l.phoneBack = tolvtest::ReadPicture(letters.PictureOf("phone_popups", "back"));
    l.Need(l.phoneBack.width > 0, "the telephone screen has no back");
    l.phoneAt = Centred(l.phoneBack);
    const std::optional<Point> face = letters.Find("phone_popups", "face");
    const std::optional<Point> ok = tolvtest::SolidPointOfInstance(letters, "phone_popups", "phone_OK_bttn");
    l.Need(face && ok, "the telephone screen has no face or no OK");
    if (face) l.faceAt = {l.phoneAt.x + face->x, l.phoneAt.y + face->y};
    if (ok) l.phoneOk = {l.phoneAt.x + ok->x, l.phoneAt.y + ok->y};
    l.quiet = tolvtest::ReadPicture(letters.PictureOf("lt_phone_face", "face0"));
    l.ringing = tolvtest::ReadPicture(letters.PictureOf("lt_phone_face", "face2"));
    l.Need(l.quiet.width > 0 && l.ringing.width > 0, "the telephone has no faces");
    return l;
}

// The office's keypad keys and lock buttons, in the board's coordinates.
struct Office {
    Library library;
    std::string problem;

    explicit Office(const fs::path& game) : library(game / "harbour_office/harbour_office_library.xml") {}
    Point At(const std::string& name) {
        const std::optional<Point> at = tolvtest::SolidPointOfInstance(library, "harbour_office", name);
        if (!at && problem.empty()) problem = "the office has no " + name;
        return at.value_or(Point{});
    }
    void Dial(InputScript& script, uint32_t& t, const std::string& digits) {
        for (char digit : digits) {
            script.Click(t, At(std::string("key") + digit));
            t += 200;
        }
    }
};

TEST(PhonesProgram, ThePiersLetterTakesItsSecondClickAndThenLetsThePlayerIn) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const Letters l = ReadLetters(game);
    ASSERT_TRUE(l.problem.empty()) << l.problem;

    constexpr uint32_t kSign = 6500, kEarly = 7000, kUp = 9500, kRead = 10000, kGone = 14000, kEnter = 14500,
                       kEnd = 17500;
    Player player;
    InputScript script;
    script.NewPlayer();
    script.Click(kSign, l.sign);
    script.Click(kEarly, {l.paperAt.x + l.paper.width / 2.0f, l.paperAt.y + l.paper.height / 2.0f});
    script.Click(kRead, {l.paperAt.x + l.paper.width / 2.0f, l.paperAt.y + l.paper.height / 2.0f});
    // Once more: a click that lands on the book after the letter went does nothing.
    script.Click(kRead + 800, {l.paperAt.x + l.paper.width / 2.0f, l.paperAt.y + l.paper.height / 2.0f});
    script.Click(kEnter, l.sign);
    std::ostringstream frames;
    frames << FrameAt(kUp) << ',' << FrameAt(kGone) << ',' << FrameAt(kEnd - 100);
    const auto run = player.Run(script, kEnd, frames.str());
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Picture up = player.Frame(FrameAt(kUp));
    ASSERT_EQ(up.width, 1024u) << "frames are dumped";
    EXPECT_GT(Shown(up, l.seal, int(l.sealAt.x), int(l.sealAt.y)), 0.6)
        << "the letter is up and a click in its first second left it there";
    const Picture gone = player.Frame(FrameAt(kGone));
    ASSERT_EQ(gone.width, 1024u);
    EXPECT_LT(Shown(gone, l.seal, int(l.sealAt.x), int(l.sealAt.y)), 0.2) << "the second click closed it";
    // The sign's next click entered the pier: its game panel is up.
    EXPECT_GT(Shown(player.Frame(FrameAt(kEnd - 100)), l.panel, 0, 0), 0.6) << "the pier was entered";

    // The letter is read.
    const std::string save = player.Save();
    const std::string pier = SceneRecord(save, "harbour_pier");
    ASSERT_FALSE(pier.empty()) << save.substr(0, 400);
    EXPECT_NE(pier.find(R"(<m_NeedToShowLetter type="bool" value="0"/>)"), std::string::npos);
}

TEST(PhonesProgram, TheHarbourMasterCallsAndTheOfficesKeypadAndLockOpenTheWayOut) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    const Letters l = ReadLetters(game);
    ASSERT_TRUE(l.problem.empty()) << l.problem;
    Office office(game);

    constexpr uint32_t kSign = 2500, kRinging = 4800, kAnswer = 5500, kAnswered = 6500, kPutDown = 7500,
                       kEnter = 12000;
    InputScript script;
    script.Click(kSign, l.sign); // the office's sign: the call comes first
    script.Click(kAnswer, l.phoneOk);
    script.Click(kPutDown, l.phoneOk);
    script.Click(kEnter, l.sign); // now the office itself
    uint32_t t = 15000;
    office.Dial(script, t, "1234567"); // no number of the office: the display clears
    office.Dial(script, t, "4826153"); // the monitor's
    const uint32_t monitorOn = t + 800;
    t += 1000;
    // A wrong code, then the cabinet's 3 7 5 (every wheel starts at 1).
    script.Click(t, office.At("click_number_1"));
    t += 700;
    script.Click(t, office.At("handle"));
    t += 1500;
    for (const auto& [wheel, turns] : {std::pair{1, 1}, std::pair{2, 6}, std::pair{3, 4}})
        for (int i = 0; i < turns; ++i) {
            script.Click(t, office.At("click_number_" + std::to_string(wheel)));
            t += 500; // a turn takes a third of a second
        }
    script.Click(t, office.At("handle"));
    t += 1500;
    const uint32_t cabinetOpen = t - 300;
    office.Dial(script, t, "7390264"); // the quay gate's: the door opens and the harbour master calls
    t += 3000;
    script.Click(t, l.phoneOk); // answered
    t += 2500;
    script.Click(t, l.phoneOk); // put down: the scene is complete
    // The run ends here: quitting saves the profile.
    const uint32_t end = t + 3000;
    ASSERT_TRUE(office.problem.empty()) << office.problem;

    Player player;
    ASSERT_TRUE(StartAtLevel(player, 7));
    std::ostringstream frames;
    frames << FrameAt(kRinging) << ',' << FrameAt(kAnswered) << ',' << FrameAt(kEnter - 200) << ','
           << FrameAt(monitorOn) << ',' << FrameAt(cabinetOpen);
    const auto run = player.Run(script, end, frames.str());
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The book's call rings, shows the quiet telephone once answered, and is put down.
    const Picture ringing = player.Frame(FrameAt(kRinging));
    ASSERT_EQ(ringing.width, 1024u) << "frames are dumped";
    EXPECT_GT(Shown(ringing, l.ringing, int(l.faceAt.x), int(l.faceAt.y)), 0.6) << "the call rings";
    const Picture answered = player.Frame(FrameAt(kAnswered));
    EXPECT_GT(Shown(answered, l.quiet, int(l.faceAt.x), int(l.faceAt.y)), 0.4) << "the call was answered";
    const Picture downed = player.Frame(FrameAt(kEnter - 200));
    EXPECT_LT(Shown(downed, l.quiet, int(l.faceAt.x), int(l.faceAt.y)), 0.2) << "the call was put down";

    // The monitor lit for its number; the cabinet opened for its code.
    const Library& lib = office.library;
    const Picture screenOn = tolvtest::ReadPicture(lib.PictureOf("ho_screen_popup", "on"));
    const std::optional<Point> monitor = lib.Find("harbour_office", "Screen_spopup");
    const std::optional<Point> screenAt = lib.Find("ho_screen_popup", "on");
    ASSERT_TRUE(monitor && screenAt && screenOn.width);
    EXPECT_GT(Shown(player.Frame(FrameAt(monitorOn)), screenOn, int(monitor->x + screenAt->x),
                    int(monitor->y + screenAt->y)),
              0.5)
        << "the monitor is on";
    const Picture cabinet = tolvtest::ReadPicture(lib.PictureOf("ho_cabinet_popup", "open"));
    const std::optional<Point> cabinetAt = lib.Find("harbour_office", "Cabinet_spopup");
    ASSERT_TRUE(cabinetAt && cabinet.width);
    EXPECT_GT(Shown(player.Frame(FrameAt(cabinetOpen)), cabinet, int(cabinetAt->x), int(cabinetAt->y)), 0.5)
        << "the cabinet is open";

    // The profile saved at the end: the call was the office's pending message and
    // is read; the office is complete with its popups as they were left, and the
    // lock still says why the first code failed; the pier was never played.
    const std::string save = player.Save();
    const std::string officeRecord = SceneRecord(save, "harbour_office");
    ASSERT_FALSE(officeRecord.empty()) << save.substr(0, 400);
    EXPECT_NE(officeRecord.find(R"(<m_NeedToShowLetter type="bool" value="0"/>)"), std::string::npos);
    EXPECT_EQ(SceneStatus(save, "harbour_office"), "3") << run.err;
    EXPECT_EQ(PopupFrame(officeRecord, "Screen_spopup"), "2");
    EXPECT_EQ(PopupFrame(officeRecord, "Cabinet_spopup"), "2");
    EXPECT_EQ(PopupFrame(officeRecord, "Code_lock_spopup"), "2");
    EXPECT_EQ(PopupFrame(officeRecord, "escape_out_spopup"), "2");
    EXPECT_NE(officeRecord.find("That code is incorrect."), std::string::npos) << "the lock's message";
    EXPECT_EQ(SceneStatus(save, "harbour_pier"), "0");
}

} // namespace
