// The game instance inside the real engine, headless: start-up loads the
// game's packages in order and creates the game object, the frame loop
// drives it unless it is paused, quitting saves the profiles, and the game
// object goes with the instance.
#include "app/GameMain.h"
#include "app/TolvGameInstance.h"
#include "engine/core/EngineManager.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/game/GameUiLink.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/app/LuaFind.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SavedProfile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace TolvEngine;

namespace {

// Loads nothing, fails the one package named, and opens the dialog layer on request.
class PackageLink : public GameUiLink {
public:
    bool LoadPackage(const WString& group, const WString& folder, bool libraries, bool flag) override {
        packages.push_back(WideToUtf8(group) + "/" + WideToUtf8(folder) + (libraries ? "/1" : "/0") +
                           (flag ? "/1" : "/0"));
        return group != failing;
    }
    bool IsDialogLayerLoaded() const override { return dialogsLoaded; }
    std::vector<std::string> packages;
    WString failing;
    bool dialogsLoaded = false;
};

bool HasFileNamed(const std::filesystem::path& folder, const std::string& name) {
    if (!std::filesystem::exists(folder)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) return true;
    return false;
}

class TolvGameInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        workingDir = platform::GetWorkingDirectory();
        setenv("TOLV_HEADLESS", "1", 1);
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
        platform::SetClock(&clock);
        platform::ResetMessages();
        // The sample splash would use up the frames these tests count.
        platform::SetCommandLine("vowmere -nosplash");
        config = MakeGameStartupConfig();
        config.workingFolder = Utf8ToWide((tolvtest::RunTreeDir() / "game").string());
        SetGameUiLink(&link);
    }
    void TearDown() override {
        SetGameUiLink(nullptr);
        platform::SetCommandLine("");
        platform::SetClock(nullptr);
        platform::ResetMessages();
        unsetenv("TOLV_FRAME_LIMIT");
        unsetenv("XDG_DATA_HOME");
        platform::SetWorkingDirectory(workingDir);
    }

    std::string workingDir;
    tolvtest::TempDir dataHome;
    platform::ManualClock clock{1'000'000};
    StartupConfig config;
    PackageLink link;
};

TEST_F(TolvGameInstanceTest, StartUpLoadsThePackagesAndTheLoopDrivesTheGameUntilShutdown) {
    setenv("TOLV_FRAME_LIMIT", "3", 1);
    {
        EngineManager engine;
        TolvGameInstance instance;
        EXPECT_TRUE(instance.QuitGame()) << "nothing to save before the game exists";
        ASSERT_TRUE(engine.Init(config, &instance));
        EXPECT_EQ(link.packages,
                  (std::vector<std::string>{
                      "data/input/1/0", "ui/ui/1/0", "popups/popups/1/0", "ispypanel/ispypanel/1/0",
                      "letters/letters/1/0", "effects/effects/1/0", "cas/cas/1/0",
                      "Buildanitem_bouquet_vv4/Buildanitem_bouquet_vv4/1/0",
                      "Buildanitem_Jewellery_vv7/Buildanitem_Jewellery_vv7/1/0",
                      "Buildanitem_cakes_vv9/Buildanitem_cakes_vv9/1/0",
                      "Buildanitem_gowns_vv10/Buildanitem_gowns_vv10/1/0", "BuildAnItemUI_vv5/BuildAnItemUI_vv5/1/0",
                      "Vowmere_album_Family_vv11/Vowmere_album_Family_vv11/1/0",
                      "Vowmere_album_Dress_vv12/Vowmere_album_Dress_vv12/1/0",
                      "Vowmere_album_Couple_vv13/Vowmere_album_Couple_vv13/1/0",
                      "Vowmere_album_Cake_vv14/Vowmere_album_Cake_vv14/1/0",
                      "Vowmere_album_Bouquet_vv15/Vowmere_album_Bouquet_vv15/1/0", "book/book/1/0"}));
        Game* game = instance.GetGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(Game::GetInstance(), game);
        ASSERT_NE(game->GetCursor(), nullptr);
        EXPECT_EQ(game->GetCursor()->GetCurrentKind(), kCursorBook) << "the end of loading sets the book's cursor";
        EXPECT_EQ(game->GetState(), eGameSplash);

        // Paused, the frames do not reach the game.
        link.dialogsLoaded = true;
        instance.Pause();
        EXPECT_TRUE(game->IsPaused());
        instance.Update();
        EXPECT_EQ(game->GetState(), eGameSplash);
        instance.Resume();
        EXPECT_FALSE(game->IsPaused());

        // The engine's frames do: a new player goes through the intro (over at
        // once without its video) to the book's new-player page.
        engine.Run();
        EXPECT_EQ(game->GetState(), eGameProfile);
        EXPECT_EQ(game->GetPreviousState(), eGameBook);
        engine.SaveAndShutdown();
        EXPECT_TRUE(HasFileNamed(dataHome.Path(), "zpk6.save")) << "closing the window saved the profiles";
        EXPECT_EQ(Game::GetInstance(), game) << "the game outlives the engine's shutdown";
    }
    EXPECT_EQ(Game::GetInstance(), nullptr);
}

TEST_F(TolvGameInstanceTest, AMissingPackageEndsTheStartButKeepsTheGameUntilTheInstanceGoes) {
    link.failing = u"book";
    {
        EngineManager engine;
        TolvGameInstance instance;
        EXPECT_FALSE(engine.Init(config, &instance));
        EXPECT_EQ(link.packages.back(), "book/book/1/0");
        EXPECT_NE(instance.GetGame(), nullptr);
    }
    EXPECT_EQ(Game::GetInstance(), nullptr);

    link.packages.clear();
    link.failing = u"ui";
    EngineManager engine;
    TolvGameInstance instance;
    EXPECT_FALSE(engine.Init(config, &instance));
    EXPECT_EQ(link.packages, (std::vector<std::string>{"data/input/1/0", "ui/ui/1/0"}));
    EXPECT_EQ(instance.GetGame(), nullptr) << "the game is made only after the interface packages";
}

// Reports, at every update, whether the book's screen is in the tree.
const std::string kBookWatchScript = std::string(tolvtest::kLuaFindInstance) + R"(
local first = nil
root:SetOnUpdateEnabled(true)
function root:OnUpdate(dt)
  local book = find(root, 'BookScreen') ~= nil
  if first == nil then first = book end
  local f = io.open('book_watch.txt', 'w')
  f:write(string.format('first %s last %s', tostring(first), tostring(book)))
  f:close()
end
)";

TEST(GameProgram, TheGameIsCreatedUpdatedAndDeletedWithoutErrors) {
    tolvtest::ProgramOptions options;
    options.frameLimit = 90;
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kBookWatchScript);
    };
    // A click skips the intro; only the game's updates then open the book.
    tolvtest::TempDir scripts;
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt", "200 down left 10 10\n220 up left 10 10\n");
    options.env["TOLV_INPUT_SCRIPT"] = (scripts.Path() / "input.txt").string();
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char* bad : {"runtime error", "AddressSanitizer", "LeakSanitizer", "Assertion"})
        EXPECT_EQ(result.err.find(bad), std::string::npos) << result.err;

    // Updated: the game moved on from its first frame to the book.
    EXPECT_EQ(tolvtest::ReadFileBytes(result.runTree->Path() / "game/book_watch.txt"), "first false last true")
        << result.err;

    // Created: the new game made the high-score table with its defaults, in
    // rank order. Deleted: the close wrote it with the profiles.
    const std::string save = tolvtest::ReadSavedProfile(result.home->Path());
    std::vector<std::string> times;
    const std::string tag = R"(<m_Time type="uint" value=")";
    for (size_t at = save.find(tag); at != std::string::npos; at = save.find(tag, at + 1))
        times.push_back(save.substr(at + tag.size(), save.find('"', at + tag.size()) - at - tag.size()));
    EXPECT_EQ(times, (std::vector<std::string>{"14400", "18000", "21600", "23400", "27000", "32400", "48000",
                                               "54000"}))
        << save.substr(0, 800);
    EXPECT_NE(save.find(R"(<m_GameMode type="String" value="Seasoned Traveler"/>)"), std::string::npos);
}

} // namespace
