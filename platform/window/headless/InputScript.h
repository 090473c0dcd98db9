#pragma once
// Scripted input for headless runs: one event a line, "<ms> <event> <args>",
// the time counted from when the script is given. '#' starts a comment.
//   move X Y | down left|right|middle X Y | up BUTTON X Y | wheel NOTCHES X Y
//   key VK | keyup VK | char CODE | activate | deactivate | minimize | restore
//   close | leave | lock | unlock
// Positions are client coordinates; key codes are virtual-key numbers
// (decimal or 0x hexadecimal).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ScriptedInput {
    enum class Kind {
        Move, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Char,
        Activate, Deactivate, Minimize, Restore, Close, Leave, Lock, Unlock
    };
    uint32_t time = 0; // milliseconds after the script starts
    Kind kind = Kind::Move;
    int x = 0, y = 0;
    int value = 0; // button (0 left, 1 right, 2 middle), key, wheel notches or character
};

// Reads a script; a line it cannot read is logged with its number and skipped.
std::vector<ScriptedInput> ParseInputScript(const std::string& text, const std::string& sourceName);

} // namespace platform
