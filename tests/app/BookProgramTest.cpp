// Whole-program run on the sample game: a new player types a name on the
// book's first page, confirms it and the game mode with Enter, and the book
// turns to level 1 with its location signs.
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/app/LuaFind.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SavedProfile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A key no page uses makes the main script report where the book stands.
const std::string kReportScript = std::string(tolvtest::kLuaFindInstance) + R"(
function root:OnKeyDown(c)
  if tonumber(c) ~= 90 then return end
  local f = io.open('book_report.txt', 'w')
  local book = find(root, 'BookScreen')
  if not book then f:write('no book') f:close() return end
  local pages = book:GetChildByName('pages')
  local locations = pages and pages:GetChildByName('locations')
  f:write(string.format('pages %s locations %s station %s harbour %s',
    tostring(pages and pages:GetFrame()), tostring(locations and locations:GetFrame()),
    tostring(locations ~= nil and locations:GetChildByName('btn_station') ~= nil),
    tostring(locations ~= nil and locations:GetChildByName('btn_harbour') ~= nil)))
  f:close()
end
root:AddAsGlobalHandler()
)";

// Every press of Insert (a key no page uses) appends one line: the typed name
// and its drawn width, the book's spread and signs, and the open dialogs.
const std::string kJourneyScript = std::string(tolvtest::kLuaFindInstance) + R"(
local function shown(name)
  local m = find(root, name)
  return tostring(m ~= nil and m:GetVisible())
end
function root:OnKeyDown(c)
  if tonumber(c) ~= 45 then return end
  local f = io.open('journey.txt', 'a')
  local book = find(root, 'BookScreen')
  local pages = book and book:GetChildByName('pages')
  local field = pages and pages:GetChildByName('profile1')
  local text = field and field:GetChildByName('text')
  local locations = pages and pages:GetChildByName('locations')
  f:write(string.format('name %s/%d pages %s locations %s book %s station %s harbour %s menu %s options %s quit %s\n',
    text and text:GetText() or '-', text and math.floor(text:GetTextRenderWidth()) or 0,
    tostring(pages and pages:GetFrame()), tostring(locations and locations:GetFrame()), shown('BookScreen'),
    shown('btn_station'), shown('btn_harbour'), shown('MainMenuDialog'), shown('OptionsDialog'),
    shown('Menu_ConfirmQuitDialog')))
  f:close()
end
root:AddAsGlobalHandler()
)";

// A library of the run tree and the place of one instance in one of its movies.
struct Placed {
    float x = 0, y = 0;
    bool found = false;
};

Placed PlaceIn(const std::filesystem::path& library, const char16_t* movie, const char16_t* instance) {
    using namespace TolvEngine;
    Placed place;
    XmlNode root;
    const std::string text = tolvtest::ReadFileBytes(library);
    if (!root.Parse(text.c_str(), false)) return place;
    for (const XmlNode* definition : root.GetChildren()) {
        const WString* name = definition->FindAttribute(u"name");
        if (!name || *name != movie) continue;
        for (const XmlNode* child : definition->GetChildren()) {
            const WString* childName = child->FindAttribute(u"instancename");
            const XmlNode* frame = child->FindChildByName(u"Frame");
            const WString* transform = frame ? frame->FindAttribute(u"transform") : nullptr;
            if (!childName || *childName != instance || !transform) continue;
            std::istringstream numbers(WideToUtf8(*transform));
            float a, b, c, d;
            numbers >> a >> b >> c >> d >> place.x >> place.y;
            place.found = bool(numbers);
        }
    }
    return place;
}

// A PNG's width and height, from its header; 0 when the file is missing.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return {0, 0};
    const std::string bytes = tolvtest::ReadFileBytes(file);
    if (bytes.size() < 24) return {0, 0};
    auto word = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8 |
               int(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// The whole run, on the loose run tree or on the packed one.
void NameAPlayerAndOpenTheBook(bool packed) {
    tolvtest::ProgramOptions options;
    options.packed = packed;
    options.frameLimit = 400;
    // The drawn spread and its page turns take the software device a while
    // per frame under the sanitizers, on a machine shared with other runs.
    options.timeoutSeconds = 240;
    options.prepare = [packed](const std::filesystem::path& tree) {
        if (packed)
            ASSERT_TRUE(tolvtest::WriteIntoArchive(tree / "game/data.dat", "script/main.luc", kReportScript));
        else
            tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kReportScript);
    };
    tolvtest::TempDir scripts;
    // A click skips the intro; then type "Ann" (Shift for the capital), Enter
    // on the name, Enter on the game mode once the page has turned, and ask
    // for the report once the book has turned to level 1.
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt",
                             "200 down left 10 10\n220 up left 10 10\n"
                             "600 key 16\n620 key 65\n640 keyup 65\n660 keyup 16\n"
                             "700 key 78\n720 keyup 78\n800 key 78\n820 keyup 78\n"
                             "1000 key 13\n1020 keyup 13\n3500 key 13\n3520 keyup 13\n"
                             "6000 key 90\n6020 keyup 90\n");
    options.env["TOLV_INPUT_SCRIPT"] = scripts.Path() / "input.txt";
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto report = result.runTree->Path() / "game/book_report.txt";
    EXPECT_EQ(std::filesystem::exists(report) ? tolvtest::ReadFileBytes(report) : "(no report)",
              "pages 1 locations 1 station true harbour true")
        << result.err;
    const std::string save = tolvtest::ReadSavedProfile(result.home->Path());
    EXPECT_NE(save.find(R"(<m_Name type="String" value="Ann"/>)"), std::string::npos) << save.substr(0, 600);
    EXPECT_NE(save.find(R"(<m_CurrentLevelNumber type="int" value="1"/>)"), std::string::npos);
    EXPECT_EQ(result.err.find("cannot open"), std::string::npos) << result.err;
}

TEST(BookProgram, ANewPlayerNamesItselfAndTheBookOpensOnLevelOne) { NameAPlayerAndOpenTheBook(false); }

// The same from the archives alone: the program folder holds no package folder.
TEST(BookProgram, RunsFromThePackedArchives) {
    namespace fs = std::filesystem;
    const fs::path game = tolvtest::PackedRunTreeDir() / "game";
    for (const auto& entry : fs::directory_iterator(game))
        EXPECT_FALSE(entry.is_directory()) << entry.path() << " is a loose package folder";
    for (const char* archive : {"data.dat", "ui.dat", "book.dat"})
        EXPECT_TRUE(fs::is_regular_file(game / archive)) << archive;
    NameAPlayerAndOpenTheBook(true);
}

} // namespace

namespace {

// Input script lines: a key pressed and released, a click (the pointer moves
// there first, so that the widget under it shows its hover look).
std::string Key(int at, int code) {
    return std::to_string(at) + " key " + std::to_string(code) + "\n" + std::to_string(at + 20) + " keyup " +
           std::to_string(code) + "\n";
}

std::string Click(int at, int x, int y) {
    const std::string xy = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(at) + " move" + xy + std::to_string(at + 50) + " down left" + xy +
           std::to_string(at + 100) + " up left" + xy;
}

// A saved frame: its colours, and how many pixels of a box are ink (dark brown).
struct FrameLook {
    bool read = false;
    size_t colours = 0;
    size_t ink = 0;
};

FrameLook LookAt(const std::filesystem::path& png, int left, int top, int right, int bottom) {
    FrameLook look;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return look;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return look;
    std::set<uint32_t> seen;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * image.width + x) * 3];
            seen.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            const bool inBox = int(x) >= left && int(x) < right && int(y) >= top && int(y) < bottom;
            if (inBox && p[0] < 120 && p[1] < 100 && p[2] < 90) ++look.ink;
        }
    look.colours = seen.size();
    look.read = true;
    return look;
}

// A click at the middle of a dialog button: the dialog is centred on the
// 1024 x 768 screen by the size of its frame picture.
std::string ClickOn(const std::filesystem::path& game, const char16_t* dialog, const char* framePicture,
                    const char16_t* button, int at) {
    const auto frame = PngSize(game / "ui" / framePicture);
    const auto face = PngSize(game / "ui/dlg_button_normal.png");
    const Placed place = PlaceIn(game / "ui/ui_library.xml", dialog, button);
    EXPECT_TRUE(place.found) << TolvEngine::WideToUtf8(button);
    return Click(at, int(std::floor(512 - frame.first / 2.0f) + place.x) + face.first / 2,
                 int(std::floor(384 - frame.second / 2.0f) + place.y) + face.second / 2);
}

// A first start played through: the name typed into its field, a game mode
// chosen by a click, the first level's page, a sign whose scene has no
// package, the main menu by Escape, its options and the quit question.
TEST(BookProgram, AFirstJourneyThroughTheBookAndItsMenus) {
    const std::filesystem::path game = tolvtest::RunTreeDir() / "game";
    // The build draws them from the asset manifests.
    ASSERT_TRUE(std::filesystem::exists(game / "book/book_spread.jpg")) << "the book's pictures are missing";
    ASSERT_TRUE(std::filesystem::exists(game / "ui/dlg_dialog_large.png")) << "the dialogs' pictures are missing";
    const Placed carefree = PlaceIn(game / "book/book_library.xml", u"book_locations", u"carefree");
    const Placed station = PlaceIn(game / "book/book_library.xml", u"book_locations", u"btn_station");
    const auto radio = PngSize(game / "book/radio.png");
    ASSERT_TRUE(carefree.found && station.found);
    const int radioX = int(carefree.x) + radio.first / 2, radioY = int(carefree.y) + radio.second / 2;
    // The sign is drawn round its place.
    const int signX = int(station.x), signY = int(station.y);

    // A click skips the intro; "Ann", then an "x" taken back by Backspace.
    std::string input = "200 down left 10 10\n220 up left 10 10\n600 key 16\n" + Key(620, 65) + "660 keyup 16\n";
    input += Key(700, 78) + Key(800, 78) + Key(850, 88) + Key(880, 8) + Key(900, 45);
    // Enter on the name, Carefree clicked, Enter on the game mode.
    input += Key(1000, 13) + Click(3500, radioX, radioY) + Key(3800, 13) + Key(6500, 45);
    // The station's sign twice: its scene has no package. The sign's leaves
    // blow for a second before the scene would start.
    input += Click(6700, signX, signY) + Key(8400, 45) + Click(8600, signX, signY);
    // Escape opens the main menu; its options, closed by Escape; quit, and yes.
    input += Key(10500, 27) + Key(11500, 45) +
             ClickOn(game, u"MainMenuDialog", "dlg_dialog_large.png", u"optionsButton", 11700) + Key(12700, 45);
    input += Key(12900, 27) + ClickOn(game, u"MainMenuDialog", "dlg_dialog_large.png", u"quitButton", 13900);
    input += Key(14800, 45) + ClickOn(game, u"Menu_ConfirmQuitDialog", "dlg_dialog_small.png", u"okButton", 15000);
    input += Key(17000, 45);
    tolvtest::TempDir frames;
    tolvtest::ProgramOptions options;
    options.args = {"-windowed"};
    // Frame 30 is before the first key, frame 58 after the name (at 60 frames a second).
    options.env["TOLV_FRAME_DUMP"] = frames.Path().string();
    options.env["TOLV_FRAME_DUMP_FRAMES"] = "30,58";
    options.frameLimit = 1320;
    options.timeoutSeconds = 300;
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kJourneyScript);
        // Level 1 also sends the player to the station hall, whose scene has no package.
        const std::filesystem::path levels = tree / "game/input/levels.xml";
        std::string text = tolvtest::ReadFileBytes(levels);
        const std::string harbour = R"(<LEVEL_ENTRY locationTitle="Harbour" sceneName="harbour_pier" locationBtn="btn_harbour"/>)";
        const size_t at = text.find(harbour);
        ASSERT_NE(at, std::string::npos);
        text.insert(at, R"(<LEVEL_ENTRY locationTitle="Station" sceneName="station_hall" locationBtn="btn_station"/>)");
        tolvtest::WriteFileBytes(levels, text);
    };
    tolvtest::TempDir scripts;
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt", input);
    options.env["TOLV_INPUT_SCRIPT"] = scripts.Path() / "input.txt";
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto report = result.runTree->Path() / "game/journey.txt";
    std::vector<std::string> lines;
    std::istringstream all(std::filesystem::exists(report) ? tolvtest::ReadFileBytes(report) : std::string());
    for (std::string line; std::getline(all, line);) lines.push_back(line);
    std::string shown;
    for (const std::string& line : lines) shown += line + "\n";
    ASSERT_EQ(lines.size(), 6u) << "the quit ends the run before the last report\n" << shown << result.err;
    // "Ann" then "x" typed and taken back by Backspace: the name is drawn in its field.
    EXPECT_EQ(lines[0].substr(0, 9), "name Ann/") << lines[0];
    EXPECT_GT(std::atoi(lines[0].c_str() + 9), 20) << lines[0];
    EXPECT_NE(lines[1].find("pages 1 locations 1 book true station true harbour true menu false"), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("book true station true"), std::string::npos) << "back in the book: " << lines[2];
    EXPECT_NE(lines[3].find("menu true options false"), std::string::npos) << "Escape: " << lines[3];
    EXPECT_NE(lines[4].find("menu true options true"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find("options false quit true"), std::string::npos) << lines[5];

    // The name's pixels: ink in the field's text box that was not there before.
    const Placed field = PlaceIn(game / "book/book_library.xml", u"book_pages", u"profile1");
    const Placed box = PlaceIn(game / "book/book_library.xml", u"book_name_field", u"text");
    const int left = int(field.x + box.x), top = int(field.y + box.y);
    const FrameLook before = LookAt(frames.Path() / "frame_000030.png", left, top, left + 300, top + 34);
    const FrameLook named = LookAt(frames.Path() / "frame_000058.png", left, top, left + 300, top + 34);
    ASSERT_TRUE(before.read && named.read) << "frames not saved";
    EXPECT_GT(named.colours, 1000u) << "the drawn book has many colours";
    // More than the caret (3 x 30 pixels) can account for.
    EXPECT_GT(named.ink, before.ink + 100) << before.ink << " ink pixels before, " << named.ink << " after";

    // Each click on the sign came back to the book with one line.
    const std::string abandoned = "scene \"station_hall\": no board can be made";
    size_t count = 0;
    for (size_t at = result.err.find(abandoned); at != std::string::npos; at = result.err.find(abandoned, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << result.err;
    const std::string save = tolvtest::ReadSavedProfile(result.home->Path());
    EXPECT_NE(save.find(R"(<m_Name type="String" value="Ann"/>)"), std::string::npos) << save.substr(0, 600);
    EXPECT_NE(save.find(R"(<m_GameMode type="int" value="0"/>)"), std::string::npos) << "the Carefree choice";
}

} // namespace
