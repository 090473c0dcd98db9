// Whole-program runs of the market's two mini-game boards: a player saved at
// the level that holds the board opens it from the book's market sign, leaves
// it once (the board's deal is saved with the profile), comes back and wins it
// by turning or pairing exactly what the saved deal needs; the saved profile
// then shows the scene completed. Every place clicked is read from the run
// tree's files; the first frame of each board shows its pieces as dealt.
#include "engine/render/textures/ImageDecoders.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SavedProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Point {
    float x = 0, y = 0;
};

// A definition library file: each movie's instances with their definition
// and first-frame place, and each image's file.
class Library {
public:
    explicit Library(const fs::path& file) : m_folder(file.parent_path()) {
        const std::string text = tolvtest::ReadFileBytes(file);
        static const std::regex definition(R"re(<Definition\s+type="(movie|image)"\s+name="([^"]+)"([^>]*?)(/?)>)re");
        static const std::regex instance(
            R"re(<Instance\s+instancename="([^"]*)"\s+type="(library|text)"(?:\s+definition="([^"]*)")?[\s\S]*?transform="[^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.]+) ([-0-9.]+)")re");
        static const std::regex src(R"re(src="([^"]+)")re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            if (m[1] == "image") {
                std::smatch s;
                const std::string attributes = m[3];
                if (std::regex_search(attributes, s, src)) m_images[m[2]] = s[1];
                continue;
            }
            const size_t begin = size_t(m.position(0) + m.length(0));
            const std::string body = text.substr(begin, text.find("</Definition>", begin) - begin);
            for (auto i = std::sregex_iterator(body.begin(), body.end(), instance); i != std::sregex_iterator(); ++i)
                m_movies[m[2]].push_back({(*i)[1], (*i)[3], {std::stof((*i)[4]), std::stof((*i)[5])}});
        }
    }
    // Where the named instance lies in the movie, through nested movies.
    std::optional<Point> Find(const std::string& movie, const std::string& name) const {
        const auto found = m_movies.find(movie);
        if (found == m_movies.end()) return std::nullopt;
        for (const Child& child : found->second) {
            if (child.name == name) return child.at;
            if (auto inner = Find(child.definition, name)) return Point{child.at.x + inner->x, child.at.y + inner->y};
        }
        return std::nullopt;
    }
    std::optional<Point> FindFromTop(const std::string& name) const {
        std::set<std::string> placed;
        for (const auto& [movie, children] : m_movies)
            for (const Child& child : children) placed.insert(child.definition);
        for (const auto& [movie, children] : m_movies)
            if (!placed.count(movie))
                if (auto at = Find(movie, name)) return at;
        return std::nullopt;
    }
    std::string DefinitionOf(const std::string& movie, const std::string& name) const {
        const auto found = m_movies.find(movie);
        if (found == m_movies.end()) return {};
        for (const Child& child : found->second) {
            if (child.name == name) return child.definition;
            if (std::string inner = DefinitionOf(child.definition, name); !inner.empty()) return inner;
        }
        return {};
    }
    // The picture file of the movie's instance of that name (an image), or of
    // the movie's first image.
    fs::path PictureOf(const std::string& movie, const std::string& name = {}) const {
        const auto found = m_movies.find(movie);
        if (found == m_movies.end()) return {};
        for (const Child& child : found->second)
            if (name.empty() || child.name == name)
                if (auto image = m_images.find(child.definition); image != m_images.end())
                    return m_folder / image->second;
        return {};
    }
    bool Has(const std::string& movie) const { return m_movies.count(movie) > 0; }

private:
    struct Child {
        std::string name, definition;
        Point at;
    };
    fs::path m_folder;
    std::map<std::string, std::vector<Child>> m_movies;
    std::map<std::string, std::string> m_images;
};

// A picture as 0xAARRGGBB pixels.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[size_t(y) * width + size_t(x)]; }
};

Picture DecodePicture(const std::string& bytes) {
    TolvEngine::ImageBuffer buffer;
    std::string why;
    Picture picture;
    if (!TolvEngine::DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, buffer, why))
        return picture;
    picture.width = buffer.Width();
    picture.height = buffer.Height();
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = buffer.Row(y) + 4 * x; // blue, green, red, alpha
            picture.argb.push_back(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    return picture;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// How much of the picture's opaque part the frame shows at (x, y): the share
// of its opaque pixels (every 3rd) that the frame has in the same colour.
double Shown(const Picture& frame, const Picture& picture, int x, int y) {
    size_t opaque = 0, same = 0;
    for (uint32_t py = 0; py < picture.height; py += 3)
        for (uint32_t px = 0; px < picture.width; px += 3) {
            const uint32_t c = picture.At(int(px), int(py));
            if ((c >> 24) < 250) continue;
            ++opaque;
            same += Near(frame.At(x + int(px), y + int(py)), c, 24);
        }
    return opaque ? double(same) / double(opaque) : 0.0;
}

fs::path SaveFile(const fs::path& home) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home, ec))
        if (entry.path().filename() == "zpk6.save") return entry.path();
    return {};
}

// The profile file's text, deciphered, its UTF-16 characters narrowed.
std::string ReadSave(const fs::path& home) { return tolvtest::ReadSavedProfile(home); }

// Writes the profile file back as plain UTF-16 text, which the store reads too.
void WriteSave(const fs::path& home, const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    tolvtest::WriteFileBytes(SaveFile(home), bytes);
}

std::string SceneStatus(const std::string& save, const std::string& scene) {
    const size_t at = save.find("<m_Name type=\"String\" value=\"" + scene + "\"/>");
    if (at == std::string::npos) return "(no scene)";
    static const std::regex status(R"re(<m_Status type="int" value="(-?[0-9]+)"/>)re");
    std::smatch m;
    const std::string rest = save.substr(at);
    return std::regex_search(rest, m, status) ? std::string(m[1]) : "(no status)";
}

unsigned FrameAt(uint32_t ms) { return ms * 60 / 1000; }

class InputScript {
public:
    void NewPlayer() {
        m_text << "200 down left 10 10\n220 up left 10 10\n"
                  "600 key 16\n620 key 65\n640 keyup 65\n660 keyup 16\n"
                  "700 key 78\n720 keyup 78\n800 key 78\n820 keyup 78\n"
                  "1000 key 13\n1020 keyup 13\n3500 key 13\n3520 keyup 13\n";
    }
    void Click(uint32_t ms, Point at) {
        const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
        m_text << ms << " move " << x << ' ' << y << '\n'
               << ms + 20 << " down left " << x << ' ' << y << '\n'
               << ms + 40 << " up left " << x << ' ' << y << '\n';
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

// A home folder kept across the runs of one player.
class Player {
public:
    tolvtest::ProgramResult Run(const InputScript& script, uint32_t endMs, const std::string& dumpFrames = {}) {
        tolvtest::WriteFileBytes(m_scripts.Path() / "input.txt", script.Text());
        tolvtest::ProgramOptions options;
        options.frameLimit = FrameAt(endMs);
        options.timeoutSeconds = 600;
        options.env["HOME"] = options.env["TOLV_HOME"] = options.env["XDG_RUNTIME_DIR"] = m_home.Path().string();
        options.env["TOLV_INPUT_SCRIPT"] = (m_scripts.Path() / "input.txt").string();
        if (!dumpFrames.empty()) {
            options.env["TOLV_FRAME_DUMP"] = m_dumps.Path().string();
            options.env["TOLV_FRAME_DUMP_FRAMES"] = dumpFrames;
        }
        return tolvtest::RunProgram(options);
    }
    std::string Save() const { return ReadSave(m_home.Path()); }
    fs::path DumpDir() const { return m_dumps.Path(); }
    fs::path HomeDir() const { return m_home.Path(); }
    void Write(const std::string& save) { WriteSave(m_home.Path(), save); }
    Picture Frame(unsigned number) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06u.png", number);
        return DecodePicture(tolvtest::ReadFileBytes(m_dumps.Path() / name));
    }

private:
    tolvtest::TempDir m_home, m_scripts, m_dumps;
};

constexpr uint32_t kSignClick = 2500;  // the returning player's book is idle by then
constexpr uint32_t kBoardShown = 5000; // the board has started and faded in
constexpr uint32_t kLeave = 5600;

struct Places {
    Point sign, mapButton, messageClick{600, 400};
    std::string problem;
};

// The market's sign in the book and the game panel's way back to the book.
Places ReadPlaces(const fs::path& game) {
    Places places;
    const Library book(game / "book/book_library.xml");
    const std::optional<Point> sign = book.FindFromTop("btn_market");
    if (!sign) places.problem = "the book places no btn_market";
    if (sign) places.sign = {sign->x + 40, sign->y + 40};
    const Library panel(game / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> map = panel.Find("GamePanel", "map_bttn");
    const Picture button = DecodePicture(tolvtest::ReadFileBytes(
        panel.PictureOf(panel.DefinitionOf("GamePanel", "map_bttn"))));
    if (!map || !button.width) places.problem = "the game panel has no map button";
    if (map) places.mapButton = {map->x + button.width / 2.0f, map->y + button.height / 2.0f};
    return places;
}

// Whether a library the game panel's package lists defines the game panel.
bool HasGamePanel(const fs::path& game) {
    const fs::path package = game / "ispypanel";
    const std::string list = tolvtest::ReadFileBytes(package / "libraries.xml");
    static const std::regex file(R"re(<library\s+file="([^"]+)")re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), file); it != std::sregex_iterator(); ++it)
        if (fs::exists(package / (*it)[1].str()) && Library(package / (*it)[1].str()).Has("GamePanel")) return true;
    return false;
}

// A new player, saved at the given level.
void StartAtLevel(Player& player, int level) {
    InputScript script;
    script.NewPlayer();
    const auto made = player.Run(script, 4500);
    ASSERT_FALSE(made.timedOut);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string save = player.Save();
    const std::string at = R"(<m_CurrentLevelNumber type="int" value="1"/>)";
    const size_t found = save.find(at);
    ASSERT_NE(found, std::string::npos) << save.substr(0, 400);
    save.replace(found, at.size(), "<m_CurrentLevelNumber type=\"int\" value=\"" + std::to_string(level) + "\"/>");
    player.Write(save);
}

// Enters the board from the sign, takes its first frames and goes back to the book.
tolvtest::ProgramResult EnterAndLeave(Player& player, const Places& places) {
    InputScript script;
    script.Click(kSignClick, places.sign);
    script.Click(kLeave, places.mapButton);
    return player.Run(script, kLeave + 2500, std::to_string(FrameAt(kBoardShown)));
}

// ---- Pipes --------------------------------------------------------------

// The faces of a piece turn in these cycles; 0 and 15 stay.
int TurnsBetween(int from, int to) {
    static const std::vector<std::vector<int>> cycles = {{1, 2}, {3, 4, 5, 6}, {7, 8, 9, 10}, {11, 12, 13, 14}};
    if (from == to) return 0;
    for (const auto& cycle : cycles) {
        const auto a = std::find(cycle.begin(), cycle.end(), from), b = std::find(cycle.begin(), cycle.end(), to);
        if (a != cycle.end() && b != cycle.end())
            return int(((b - cycle.begin()) - (a - cycle.begin()) + int(cycle.size())) % int(cycle.size()));
    }
    return -1;
}

// An attribute of one saved element.
std::string Attribute(const std::string& element, const std::string& name) {
    const std::regex attribute("\\b" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(element, m, attribute) ? std::string(m[1]) : std::string();
}

// The saved elements whose name matches, in file order.
std::vector<std::string> SavedElements(const std::string& save, const std::string& namePattern) {
    const std::regex element("<" + namePattern + "\\s[^>]*/>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(save.begin(), save.end(), element); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

std::map<std::string, int> SavedPipes(const std::string& save) {
    std::map<std::string, int> frames;
    for (const std::string& element : SavedElements(save, "m_PipesFrames"))
        frames[Attribute(element, "key")] = std::stoi(Attribute(element, "value"));
    return frames;
}

TEST(MinigameContentProgram, ThePipesBoardIsDealtSavedAndWonFromTheMarketSign) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    if (!HasGamePanel(game)) GTEST_SKIP() << "the run tree has no game panel to play a board in";
    const Places places = ReadPlaces(game);
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(game / "market_square/market_square_library.xml");
    // The solved faces, cell by cell, as the board data says the water runs.
    const int solution[36] = {4, 5, 3, 5, 0, 0, 2, 11, 13, 8, 1, 14, 3, 9, 15, 6, 4, 5,
                              5, 2, 3, 9, 10, 2, 2, 8, 9, 6, 11, 2, 3, 6, 3, 1, 1, 6};

    Player player;
    StartAtLevel(player, 2);
    const auto entered = EnterAndLeave(player, places);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    const std::string dealt = player.Save();
    const std::map<std::string, int> frames = SavedPipes(dealt);
    ASSERT_EQ(frames.size(), 36u) << entered.err;

    // The board's first frame: every piece shows the face the deal gave it.
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    std::set<uint32_t> colours(first.argb.begin(), first.argb.end());
    EXPECT_GT(colours.size(), 1500u) << "the board is drawn";
    std::map<std::string, Point> cells;
    for (const auto& [name, frame] : frames) {
        const std::optional<Point> at = board.Find("market_square", name);
        ASSERT_TRUE(at) << name;
        cells[name] = *at;
        char face[16];
        std::snprintf(face, sizeof face, "face_%02d", frame);
        const Picture picture = DecodePicture(tolvtest::ReadFileBytes(board.PictureOf("ms_pipe", face)));
        ASSERT_GT(picture.width, 0u) << face;
        EXPECT_GT(Shown(first, picture, int(at->x), int(at->y)), 0.9) << name << " shows " << face;
    }

    // Back in: each piece is turned as often as its saved face needs.
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    for (int i = 0; i < 36; ++i) {
        const std::string name = "pipe_" + std::to_string(i / 6) + "_" + std::to_string(i % 6);
        const int turns = TurnsBetween(frames.at(name), solution[i]);
        ASSERT_GE(turns, 0) << name << " cannot reach its face";
        const Point centre{cells[name].x + 42, cells[name].y + 42};
        for (int n = 0; n < turns; ++n, t += 160) script.Click(t, centre);
    }
    // The water runs for a while, the scene-complete message comes up and a
    // click once it has been up a while goes back to the book.
    t += 9000;
    script.Click(t, places.messageClick);
    const auto won = player.Run(script, t + 3000);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "market_square"), "3") << won.err;
    const std::map<std::string, int> solved = SavedPipes(save);
    for (int i = 0; i < 36; ++i) {
        const std::string name = "pipe_" + std::to_string(i / 6) + "_" + std::to_string(i % 6);
        EXPECT_EQ(solved.count(name) ? solved.at(name) : -1, solution[i]) << name;
    }
}

// ---- Rings --------------------------------------------------------------

std::vector<int> SavedRings(const std::string& save) {
    std::vector<int> kinds;
    for (const std::string& element : SavedElements(save, "m_ItemsNumbers[0-9]+"))
        kinds.push_back(std::stoi(Attribute(element, "value")));
    return kinds;
}

std::string SavedPairs(const std::string& save) {
    const std::vector<std::string> found = SavedElements(save, "m_PairsFound");
    return found.empty() ? "(none)" : Attribute(found.front(), "value");
}

TEST(MinigameContentProgram, TheRingsTrayIsDealtSavedAndWonFromTheMarketSign) {
    const fs::path game = tolvtest::RunTreeDir() / "game";
    if (!HasGamePanel(game)) GTEST_SKIP() << "the run tree has no game panel to play a board in";
    const Places places = ReadPlaces(game);
    ASSERT_TRUE(places.problem.empty()) << places.problem;
    const Library board(game / "rings_tray/rings_tray_library.xml");

    Player player;
    StartAtLevel(player, 3);
    const auto entered = EnterAndLeave(player, places);
    ASSERT_FALSE(entered.timedOut);
    ASSERT_EQ(entered.exitCode, 0) << entered.err;
    const std::vector<int> kinds = SavedRings(player.Save());
    ASSERT_EQ(kinds.size(), 25u) << entered.err;

    // Twelve pairs and one odd ring, each cell showing its ring in the first frame.
    std::map<int, std::vector<int>> cellsOfKind;
    for (int i = 0; i < 25; ++i) cellsOfKind[kinds[size_t(i)]].push_back(i);
    const Picture first = player.Frame(FrameAt(kBoardShown));
    ASSERT_EQ(first.width, 1024u) << "frames are dumped";
    std::vector<Point> cells;
    for (int i = 0; i < 25; ++i) {
        const std::string name = "item_" + std::to_string(i);
        const std::optional<Point> at = board.Find("rings_tray", name);
        ASSERT_TRUE(at) << name;
        cells.push_back(*at);
        char ring[16];
        std::snprintf(ring, sizeof ring, "ring_%02d", kinds[size_t(i)]);
        const Picture picture = DecodePicture(tolvtest::ReadFileBytes(board.PictureOf("mr_cell", ring)));
        ASSERT_GT(picture.width, 0u) << ring;
        const std::optional<Point> inCell = board.Find("mr_cell", ring);
        ASSERT_TRUE(inCell);
        EXPECT_GT(Shown(first, picture, int(at->x + inCell->x), int(at->y + inCell->y)), 0.9) << name << " shows " << ring;
    }
    size_t pairs = 0, singles = 0;
    for (const auto& [kind, list] : cellsOfKind) (list.size() == 2 ? pairs : singles) += 1;
    EXPECT_EQ(pairs, 12u);
    EXPECT_EQ(singles, 1u);
    ASSERT_EQ(cellsOfKind[18].size(), 1u) << "the odd ring is the special one";

    // Back in: one wrong pick first (two different rings), then every pair.
    InputScript script;
    script.Click(kSignClick, places.sign);
    uint32_t t = kBoardShown;
    auto centre = [&](int i) { return Point{cells[size_t(i)].x + 44, cells[size_t(i)].y + 44}; };
    script.Click(t, centre(cellsOfKind[18][0]));
    script.Click(t + 300, centre(cellsOfKind.begin()->second[0]));
    t += 900;
    for (const auto& [kind, list] : cellsOfKind) {
        if (list.size() != 2) continue;
        script.Click(t, centre(list[0]));
        script.Click(t + 300, centre(list[1]));
        t += 800;
    }
    t += 6000;
    script.Click(t, places.messageClick);
    const auto won = player.Run(script, t + 3000);
    ASSERT_FALSE(won.timedOut);
    EXPECT_EQ(won.exitCode, 0) << won.err;
    const std::string save = player.Save();
    EXPECT_EQ(SceneStatus(save, "ftm_rings_scene"), "3") << won.err;
    EXPECT_EQ(SavedPairs(save), "12");
    const std::vector<int> left = SavedRings(save);
    ASSERT_EQ(left.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(left[size_t(i)], i == cellsOfKind[18][0] ? 18 : 0) << "cell " << i;
}

} // namespace
