#pragma once
// Readers of the run tree's content for whole-program runs: where a
// definition library places its instances and which pictures they show,
// decoded pictures and frames, the saved profile's records, and the scripted
// input of a player whose home folder lasts across runs. Every place a run
// clicks is worked out from these files, never from constants.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvtest {

struct Point {
    float x = 0, y = 0;
};

// One definition library file, read as text: its movies' instances with
// their definition and first frame's translation, and its images' files.
class DefinitionLibrary {
public:
    explicit DefinitionLibrary(const std::filesystem::path& file);

    // Where the named instance lies in the movie, through nested movies of this library.
    std::optional<Point> Find(const std::string& movie, const std::string& name) const;
    // The same, searched from every top movie.
    std::optional<Point> FindFromTop(const std::string& name) const;
    // The definition the named instance of the movie is made from.
    std::string DefinitionOf(const std::string& movie, const std::string& name) const;
    // The picture file of the movie's image instance of that name, or of its first image.
    std::filesystem::path PictureOf(const std::string& movie, const std::string& name = {}) const;
    // The movies none of the library's other movies place.
    std::vector<std::string> Tops() const;
    bool Has(const std::string& movie) const { return m_movies.count(movie) > 0; }

private:
    struct Child {
        std::string name, definition;
        Point at;
    };
    std::filesystem::path m_folder;
    std::map<std::string, std::vector<Child>> m_movies;
    std::map<std::string, std::string> m_images;
};

// A picture or a dumped frame as 0xAARRGGBB pixels; empty when it could not be read.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[size_t(y) * width + size_t(x)]; }
    uint8_t Alpha(int x, int y) const { return uint8_t(At(x, y) >> 24); }
    // Distinct colours in the rectangle.
    size_t Colours(int x0, int y0, int x1, int y1) const;
    // Pixels in the rectangle whose colour channels are each within `tolerance` of the colour.
    size_t CountNear(int x0, int y0, int x1, int y1, uint32_t colour, int tolerance = 40) const;
};

Picture DecodePicture(const std::string& pngBytes);
Picture ReadPicture(const std::filesystem::path& file);
// "frame_NNNNNN.png" of a frame dump folder.
Picture ReadDumpedFrame(const std::filesystem::path& dumps, unsigned number);

// Whether each colour channel of a and b differs by at most `tolerance`.
bool NearColour(uint32_t a, uint32_t b, int tolerance);
// How much of the picture's opaque part the frame shows at (x, y): the share
// of its opaque pixels (every 3rd) that the frame has in the same colour.
double Shown(const Picture& frame, const Picture& picture, int x, int y);
// The opaque pixel of the picture nearest its middle, preferring one whose
// 5 x 5 square is opaque too (a click there is on the thing, not beside it).
std::optional<Point> SolidPointOf(const Picture& picture);
// Where to click the named instance of the movie: its place plus its picture's solid point.
std::optional<Point> SolidPointOfInstance(const DefinitionLibrary& library, const std::string& movie,
                                          const std::string& name);

// The ids of an item list file, in file order.
std::vector<std::string> ItemIds(const std::filesystem::path& file);

// The saved status of the first scene record of that name, "(no scene)" without one.
std::string SceneStatus(const std::string& save, const std::string& scene);
// An attribute of one saved element, empty without it.
std::string Attribute(const std::string& element, const std::string& name);
// The saved self-closing elements whose name matches the pattern, in file order.
std::vector<std::string> SavedElements(const std::string& save, const std::string& namePattern);

// The frame number (60 a second) at a moment of the program's clock.
constexpr unsigned FrameAt(uint32_t ms) { return ms * 60 / 1000; }

// Lines of a TOLV_INPUT_SCRIPT file.
class InputScript {
public:
    // A first start: a click into the name field, the name "Ann", Enter, and
    // Enter again on the game-mode page.
    void NewPlayer();
    void Click(uint32_t ms, Point at);
    void Key(uint32_t ms, int code);
    void Line(const std::string& line) { m_text << line << '\n'; }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

// A player whose home folder is kept across its runs.
class Player {
public:
    // Whether the run tree keeps its tutorial balloons (ProgramOptions).
    bool tutorialBalloons = false;
    // Changes to each run's copy of the run tree (ProgramOptions).
    std::function<void(const std::filesystem::path& runTree)> prepare;

    ProgramResult Run(const InputScript& script, uint32_t endMs, const std::string& dumpFrames = {},
                      unsigned timeoutSeconds = 600);
    // The same run, started and left running (to be waited for or killed).
    std::unique_ptr<RunningProgram> Start(const InputScript& script, uint32_t endMs, const std::string& dumpFrames = {},
                                          unsigned timeoutSeconds = 600);
    std::string Save() const;
    // Writes the profile file back as plain UTF-16 text, which the store reads too.
    void Write(const std::string& save);
    Picture Frame(unsigned number) const { return ReadDumpedFrame(m_dumps.Path(), number); }
    std::filesystem::path DumpDir() const { return m_dumps.Path(); }
    std::filesystem::path HomeDir() const { return m_home.Path(); }

private:
    ProgramOptions Options(const InputScript& script, uint32_t endMs, const std::string& dumpFrames,
                           unsigned timeoutSeconds);
    TempDir m_home, m_scripts, m_dumps;
};

// The run tree's copy without the letters the scenes open with, for runs
// about other things.
void LeaveOutLetters(const std::filesystem::path& runTree);

// Makes a new player and saves it at the given level.
::testing::AssertionResult StartAtLevel(Player& player, int level);

// The way into a mini-game board and back out: the book's sign of its
// location, the game panel's buttons and a click on the scene-complete message.
struct BoardRoad {
    Point sign, mapButton, hintButton, messageClick{600, 400};
    std::string problem; // empty when every place was found
};
BoardRoad ReadBoardRoad(const std::filesystem::path& game, const std::string& signName);
// Whether a library the game panel's package lists defines the game panel.
bool HasGamePanel(const std::filesystem::path& game);

// When a returning player's run clicks the sign, when the board it opens has
// started and faded in, and when the first visit goes back to the book.
constexpr uint32_t kBoardSignClickMs = 2500;
constexpr uint32_t kBoardShownMs = 5000;
constexpr uint32_t kBoardLeaveMs = 5600;
// Enters the board from the sign, dumps the frame at kBoardShownMs and goes back to the book.
ProgramResult EnterBoardAndLeave(Player& player, const BoardRoad& road);

} // namespace tolvtest
