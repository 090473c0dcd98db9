/*
 * Turns script text into a list of timed events, line by line. ParseInputScript cuts comments and
 * skips blank lines, then ParseLine reads the time and the event name, and the name decides which
 * arguments follow. A line that does not fit, extra words included, is reported and left out while
 * reading goes on. The events come back in line order, not time order.
 */
#include "platform/window/headless/InputScript.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {
constexpr size_t kMaxScriptEvents = 1'000'000; // a script is written by hand or a test

bool ReadInt(std::istringstream& in, int& out) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    // The whole word must be a number, so "12px" fails instead of giving 12. Base 0 takes 27 and
    // 0x1B alike, and reads a leading zero as octal: 010 is 8.
    if (end == word.c_str() || *end) return false;
    out = int(v);
    return true;
}

bool ReadButton(std::istringstream& in, int& out) {
    std::string word;
    if (!(in >> word)) return false;
    if (word == "left") out = 0;
    else if (word == "right") out = 1;
    else if (word == "middle") out = 2;
    else return false;
    return true;
}

bool ParseLine(std::istringstream& in, ScriptedInput& e) {
    using K = ScriptedInput::Kind;
    int time = 0;
    std::string name;
    // A negative time is refused before the unsigned conversion, which would turn -1 into a wait
    // of about 49 days.
    if (!ReadInt(in, time) || time < 0 || !(in >> name)) return false;
    e.time = uint32_t(time);
    if (name == "move") { e.kind = K::Move; return ReadInt(in, e.x) && ReadInt(in, e.y); }
    if (name == "down" || name == "up") {
        e.kind = name == "down" ? K::ButtonDown : K::ButtonUp;
        return ReadButton(in, e.value) && ReadInt(in, e.x) && ReadInt(in, e.y);
    }
    if (name == "wheel") { e.kind = K::Wheel; return ReadInt(in, e.value) && ReadInt(in, e.x) && ReadInt(in, e.y); }
    if (name == "key" || name == "keyup") {
        e.kind = name == "key" ? K::KeyDown : K::KeyUp;
        return ReadInt(in, e.value) && e.value > 0 && e.value < 256;
    }
    // The value is one UTF-16 unit, so a character above 0xFFFF takes two char lines, one for each
    // surrogate.
    if (name == "char") { e.kind = K::Char; return ReadInt(in, e.value) && e.value > 0 && e.value <= 0xFFFF; }
    static const struct { const char* name; K kind; } kPlain[] = {
        {"activate", K::Activate}, {"deactivate", K::Deactivate}, {"minimize", K::Minimize},
        {"restore", K::Restore},   {"close", K::Close},           {"leave", K::Leave},
        {"lock", K::Lock},         {"unlock", K::Unlock},
    };
    for (const auto& p : kPlain)
        if (name == p.name) { e.kind = p.kind; return true; }
    return false;
}
} // namespace

std::vector<ScriptedInput> ParseInputScript(const std::string& text, const std::string& sourceName) {
    std::vector<ScriptedInput> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message matches the file.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        // The carriage return counts as blank, so an empty line with a Windows line ending is
        // skipped silently.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream in(line);
        ScriptedInput e;
        std::string rest;
        // A word left after the arguments spoils the line: "100 close now" is refused.
        if (!ParseLine(in, e) || (in >> rest)) {
            std::fprintf(stderr, "input script %s: line %d cannot be read, skipped\n", sourceName.c_str(), number);
            continue;
        }
        // Tested after parsing, so a script of exactly the limit, followed by blank lines or
        // comments, gives no message.
        if (events.size() >= kMaxScriptEvents) {
            std::fprintf(stderr, "input script %s: more than %zu events, the rest is ignored\n", sourceName.c_str(),
                         kMaxScriptEvents);
            break;
        }
        events.push_back(e);
    }
    return events;
}

} // namespace platform
