// Whole-program run on the sample game: a new player types a name on the
// book's first page, confirms it and the game mode with Enter, and the book
// turns to level 1 with its location signs.
#include "tests/app/LuaFind.h"
#include "tests/app/SaveFileText.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// The whole run, on the loose run tree or on the packed one.
void NameAPlayerAndOpenTheBook(bool packed) {
    tolvtest::ProgramOptions options;
    options.packed = packed;
    options.frameLimit = 400;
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
    const std::string save = tolvtest::ReadSave(result.home->Path());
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
