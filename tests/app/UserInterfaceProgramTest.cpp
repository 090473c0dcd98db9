// A whole-program run with the user interface in place: the window hands the
// scripted pointer and keys to it, the root movie's script hears the keys as
// a global handler, and "g_UserInterface" reports the pointer in UI units.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

namespace {

TEST(UserInterfaceProgram, ScriptedPointerAndKeysReachTheRootScriptInUiCoordinates) {
    tolvtest::ProgramOptions options;
    options.args = {"-windowed"};
    options.frameLimit = 60;
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", R"(
local out = io.open('ui_log.txt', 'w')
function root:OnKeyDown(k)
  local p = g_UserInterface:GetMousePosition()
  out:write('key ', k, ' at ', p.x, ',', p.y, '\n')
  out:flush()
end
function root:OnKeyUp(c) out:write('up ', string.byte(c), '\n') out:flush() end
root:AddAsGlobalHandler()
)");
    };
    tolvtest::TempDir scripts;
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt",
                             "100 move 100 200\n150 key 65\n200 keyup 65\n250 move 7 8\n300 key 200\n");
    options.env["TOLV_INPUT_SCRIPT"] = scripts / "input.txt";
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A client position maps to the same UI position in an unscaled window; a
    // key code of 128 or more has no script call.
    EXPECT_EQ(tolvtest::ReadFileBytes(result.runTree->Path() / "game/ui_log.txt"), "key 65 at 100,200\nup 65\n");
}

} // namespace
