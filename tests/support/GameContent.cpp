/*
 * Turns game files into click points, drives program runs with them and examines the frames and
 * saves they leave. DefinitionLibrary parses a library once in its constructor, and its lookups
 * then walk the stored movies recursively. Their positions, combined with decoded pictures, become
 * the points that InputScript writes as timed lines. Player stores the script in a file, points
 * the program at it through environment variables and keeps one home folder, so a save made by one
 * run can be edited and used by the next. File contents are matched with regular expressions
 * rather than parsed as XML, so attribute order in them matters.
 */
#include "tests/support/GameContent.h"

#include "engine/render/textures/ImageDecoders.h"
#include "tests/support/SavedProfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

namespace tolvtest {

namespace fs = std::filesystem;

DefinitionLibrary::DefinitionLibrary(const fs::path& file) : m_folder(file.parent_path()) {
    const std::string text = ReadFileBytes(file);
    // The captures are the type, the name, the remaining attributes and the closing slash if there
    // is one. Type has to come directly before name for a definition to be found.
    static const std::regex definition(R"re(<Definition\s+type="(movie|image)"\s+name="([^"]+)"([^>]*?)(/?)>)re");
    // The lazy gap runs over line breaks to the nearest transform after the instance's opening,
    // which is its first frame. Only the last two of the six numbers are kept: "1 0 0 1 120.5 64"
    // gives the place (120.5, 64).
    static const std::regex instance(
        R"re(<Instance\s+instancename="([^"]*)"\s+type="(library|text)"(?:\s+definition="([^"]*)")?[\s\S]*?transform="[^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.]+) ([-0-9.]+)")re");
    static const std::regex src(R"re(src="([^"]+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const std::string name = m[2];
        if (m[1] == "image") {
            std::smatch s;
            // The match refers into the searched string, so the attributes need a named copy that
            // lives until the source has been stored.
            const std::string attributes = m[3];
            if (std::regex_search(attributes, s, src)) m_images[name] = s[1];
            continue;
        }
        const size_t begin = size_t(m.position(0) + m.length(0));
        // Without a closing tag, find gives npos and the length becomes huge, which substr cuts to
        // the end of the text.
        const std::string body = text.substr(begin, text.find("</Definition>", begin) - begin);
        // A movie gets its entry with its first matching instance, so Has and Tops do not know a
        // movie that places nothing. A text instance without a definition is stored with an empty
        // one.
        for (auto i = std::sregex_iterator(body.begin(), body.end(), instance); i != std::sregex_iterator(); ++i)
            m_movies[name].push_back({(*i)[1], (*i)[3], {std::stof((*i)[4]), std::stof((*i)[5])}});
    }
}

// Searches depth first, in file order, and adds up the translations on the way back: a child at
// (100, 50) holding the name at (20, 5) gives (120, 55). Scale and rotation are not applied. An
// image has no entry in m_movies, which ends that branch; the recursion relies on no movie
// containing itself.
std::optional<Point> DefinitionLibrary::Find(const std::string& movie, const std::string& name) const {
    const auto found = m_movies.find(movie);
    if (found == m_movies.end()) return std::nullopt;
    for (const Child& child : found->second) {
        if (child.name == name) return child.at;
        if (auto inner = Find(child.definition, name)) return Point{child.at.x + inner->x, child.at.y + inner->y};
    }
    return std::nullopt;
}

// Top movies come in the map's name order, so when several contain the name, the alphabetically
// first one decides.
std::optional<Point> DefinitionLibrary::FindFromTop(const std::string& name) const {
    for (const std::string& top : Tops())
        if (auto at = Find(top, name)) return at;
    return std::nullopt;
}

// Walks in the same order as Find, so both speak of the same instance as long as it has a
// definition. An empty result from a nested movie counts as not found, and the search goes on.
std::string DefinitionLibrary::DefinitionOf(const std::string& movie, const std::string& name) const {
    const auto found = m_movies.find(movie);
    if (found == m_movies.end()) return {};
    for (const Child& child : found->second) {
        if (child.name == name) return child.definition;
        if (std::string inner = DefinitionOf(child.definition, name); !inner.empty()) return inner;
    }
    return {};
}

// Looks at the movie's direct children only, unlike Find. A child of the right name that is no
// image is passed over. The result is relative to the library's folder, and an empty path means
// there is no such picture.
fs::path DefinitionLibrary::PictureOf(const std::string& movie, const std::string& name) const {
    const auto found = m_movies.find(movie);
    if (found == m_movies.end()) return {};
    for (const Child& child : found->second)
        if (name.empty() || child.name == name)
            if (auto image = m_images.find(child.definition); image != m_images.end()) return m_folder / image->second;
    return {};
}

// Collects every definition that is placed somewhere, then keeps the movies not among them. Image
// names land in the set too, but do no harm because only movies are compared.
std::vector<std::string> DefinitionLibrary::Tops() const {
    std::set<std::string> placed;
    for (const auto& [movie, children] : m_movies)
        for (const Child& child : children) placed.insert(child.definition);
    std::vector<std::string> tops;
    for (const auto& [movie, children] : m_movies)
        if (!placed.count(movie)) tops.push_back(movie);
    return tops;
}

// The right and bottom edges are excluded, and the rectangle must lie inside the picture because
// At checks no bounds. Alpha is masked off, so pixels that differ only in opacity count as one
// colour.
size_t Picture::Colours(int x0, int y0, int x1, int y1) const {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) seen.insert(At(x, y) & 0xFFFFFF);
    return seen.size();
}

size_t Picture::CountNear(int x0, int y0, int x1, int y1, uint32_t colour, int tolerance) const {
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += NearColour(At(x, y), colour, tolerance);
    return n;
}

// A failed decode returns the picture with width and height 0, which callers test for or simply
// loop over zero times.
Picture DecodePicture(const std::string& bytes) {
    TolvEngine::ImageBuffer buffer;
    std::string why;
    Picture picture;
    if (!TolvEngine::DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, buffer, why))
        return picture;
    picture.width = buffer.Width();
    picture.height = buffer.Height();
    picture.argb.reserve(size_t(picture.width) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = buffer.Row(y) + 4 * x; // blue, green, red, alpha
            // Packs the bytes so that alpha is on top: 10 20 30 FF in hexadecimal becomes
            // 0xFF302010.
            picture.argb.push_back(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    return picture;
}

Picture ReadPicture(const fs::path& file) { return DecodePicture(ReadFileBytes(file)); }

// The number is padded to six digits, so 300 reads frame_000300.png. A frame that was not dumped
// gives an empty picture instead of an error.
Picture ReadDumpedFrame(const fs::path& dumps, unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", number);
    std::error_code ec;
    if (!fs::exists(dumps / name, ec)) return {};
    return ReadPicture(dumps / name);
}

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
    // The shifts select blue, green and red; alpha is never compared. Converting to int first lets
    // the difference go below zero.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

double Shown(const Picture& frame, const Picture& picture, int x, int y) {
    size_t opaque = 0, same = 0;
    for (uint32_t py = 0; py < picture.height; py += 3)
        for (uint32_t px = 0; px < picture.width; px += 3) {
            const uint32_t c = picture.At(int(px), int(py));
            if ((c >> 24) < 250) continue;
            // Counted before the bounds check, so parts lying outside the frame lower the share.
            // With 100 sampled opaque pixels, 50 of them outside and the others matching, the
            // result is 0.5.
            ++opaque;
            const int fx = x + int(px), fy = y + int(py);
            if (fx < 0 || fy < 0 || fx >= int(frame.width) || fy >= int(frame.height)) continue;
            same += NearColour(frame.At(fx, fy), c, 24);
        }
    return opaque ? double(same) / double(opaque) : 0.0;
}

// Tries squares of 5, 3 and 1 pixels and returns from the first size that fits anywhere. A square
// reaching over the edge is not solid, so a picture 4 pixels high can only succeed from the 3
// pixel square on. An empty picture gives no point.
std::optional<Point> SolidPointOf(const Picture& p) {
    auto solid = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= int(p.width) || py >= int(p.height)) return false;
                if (p.Alpha(px, py) < 160) return false;
            }
        return true;
    };
    const float cx = p.width / 2.0f, cy = p.height / 2.0f;
    // Thin pictures fall back to smaller squares.
    for (int r = 2; r >= 0; --r) {
        std::optional<Point> best;
        float bestDistance = 1e9f;
        for (int y = 0; y < int(p.height); ++y)
            for (int x = 0; x < int(p.width); ++x) {
                const float d = std::hypot(x - cx, y - cy);
                // The cheap distance test goes first, so the square is examined only for pixels
                // that would improve the result. On equal distance the earlier pixel in row order
                // stays.
                if (d < bestDistance && solid(x, y, r)) {
                    bestDistance = d;
                    best = Point{float(x), float(y)};
                }
            }
        if (best) return best;
    }
    return std::nullopt;
}

// The instance must be made from a movie, since PictureOf takes the first image among that movie's
// children. The image's own offset within the movie is not added, so the result holds for an image
// at its movie's origin.
std::optional<Point> SolidPointOfInstance(const DefinitionLibrary& library, const std::string& movie,
                                          const std::string& name) {
    const std::optional<Point> at = library.Find(movie, name);
    if (!at) return std::nullopt;
    const std::optional<Point> solid = SolidPointOf(ReadPicture(library.PictureOf(library.DefinitionOf(movie, name))));
    if (!solid) return std::nullopt;
    return Point{at->x + solid->x, at->y + solid->y};
}

std::vector<std::string> ItemIds(const fs::path& file) {
    const std::string text = ReadFileBytes(file);
    static const std::regex item(R"re(<Item\s+id="([^"]+)")re");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

std::string SceneStatus(const std::string& save, const std::string& scene) {
    const size_t at = save.find("<m_Name type=\"String\" value=\"" + scene + "\"/>");
    if (at == std::string::npos) return "(no scene)";
    static const std::regex status(R"re(<m_Status type="int" value="(-?[0-9]+)"/>)re");
    std::smatch m;
    // The search takes the first status after the name, so it relies on each record storing its
    // status behind its name. The copy is named because the match points into it.
    const std::string rest = save.substr(at);
    return std::regex_search(rest, m, status) ? std::string(m[1]) : "(no status)";
}

std::string Attribute(const std::string& element, const std::string& name) {
    // Built on each call because it contains the name. The word boundary keeps "id" from matching
    // the end of "grid".
    const std::regex attribute("\\b" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(element, m, attribute) ? std::string(m[1]) : std::string();
}

std::vector<std::string> SavedElements(const std::string& save, const std::string& namePattern) {
    // The pattern is inserted as it is, so alternatives need their own group: "(A|B)" works, while
    // "A|B" would split the whole expression. Whitespace must follow the name, which keeps a
    // longer name from matching its beginning.
    const std::regex element("<" + namePattern + "\\s[^>]*/>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(save.begin(), save.end(), element); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

void InputScript::NewPlayer() {
    // Each line starts with its time in milliseconds. Key 16 is held around key 65 to make the
    // first letter a capital. The last event is at 3520, so a run needs to end later than that.
    m_text << "200 down left 10 10\n220 up left 10 10\n"
              "600 key 16\n620 key 65\n640 keyup 65\n660 keyup 16\n"
              "700 key 78\n720 keyup 78\n800 key 78\n820 keyup 78\n"
              "1000 key 13\n1020 keyup 13\n3500 key 13\n3520 keyup 13\n";
}

// The pointer moves to the place before the button goes down. The steps are 20 ms apart, longer
// than one frame, so a click at 2500 falls on frames 150, 151 and 152.
void InputScript::Click(uint32_t ms, Point at) {
    const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
    m_text << ms << " move " << x << ' ' << y << '\n'
           << ms + 20 << " down left " << x << ' ' << y << '\n'
           << ms + 40 << " up left " << x << ' ' << y << '\n';
}

void InputScript::Key(uint32_t ms, int code) {
    m_text << ms << " key " << code << '\n' << ms + 20 << " keyup " << code << '\n';
}

ProgramOptions Player::Options(const InputScript& script, uint32_t endMs, const std::string& dumpFrames,
                               unsigned timeoutSeconds) {
    // Every run of this player uses the same file, so a new run replaces the previous script.
    WriteFileBytes(m_scripts.Path() / "input.txt", script.Text());
    ProgramOptions options;
    options.frameLimit = FrameAt(endMs);
    options.timeoutSeconds = timeoutSeconds;
    options.tutorialBalloons = tutorialBalloons;
    options.prepare = prepare;
    // RunningProgram applies these values after its own, which replaces its fresh home with the
    // player's lasting one. Runs of the same player therefore share the runtime folder too.
    options.env["HOME"] = options.env["TOLV_HOME"] = options.env["XDG_RUNTIME_DIR"] = m_home.Path().string();
    options.env["TOLV_INPUT_SCRIPT"] = (m_scripts.Path() / "input.txt").string();
    if (!dumpFrames.empty()) {
        options.env["TOLV_FRAME_DUMP"] = m_dumps.Path().string();
        options.env["TOLV_FRAME_DUMP_FRAMES"] = dumpFrames;
    }
    return options;
}

ProgramResult Player::Run(const InputScript& script, uint32_t endMs, const std::string& dumpFrames,
                          unsigned timeoutSeconds) {
    return RunProgram(Options(script, endMs, dumpFrames, timeoutSeconds));
}

// The caller owns the running program; dropping it without Wait kills the process.
std::unique_ptr<RunningProgram> Player::Start(const InputScript& script, uint32_t endMs, const std::string& dumpFrames,
                                              unsigned timeoutSeconds) {
    return std::make_unique<RunningProgram>(Options(script, endMs, dumpFrames, timeoutSeconds));
}

std::string Player::Save() const { return ReadSavedProfile(m_home.Path()); }

void Player::Write(const std::string& save) {
    // Starts with the little-endian byte order mark and widens each byte with a zero, so "A"
    // becomes 41 00. This is correct for ASCII text only.
    std::string bytes = "\xFF\xFE";
    for (char c : save) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    std::error_code ec;
    // Replaces the first existing profile file found below the home folder. Without one nothing is
    // written, so a run that saves has to come first.
    for (const auto& entry : fs::recursive_directory_iterator(m_home.Path(), ec))
        if (entry.path().filename() == "zpk6.save") {
            WriteFileBytes(entry.path(), bytes);
            return;
        }
}

void LeaveOutLetters(const fs::path& runTree) {
    const fs::path locations = runTree / "game/input/locations.xml";
    std::string text = ReadFileBytes(locations);
    const std::string shown = "showLetter=\"true\"";
    // The replacement no longer contains the searched text, so searching again from the same
    // position moves on and the loop ends.
    for (size_t at = text.find(shown); at != std::string::npos; at = text.find(shown, at))
        text.replace(at, shown.size(), "showLetter=\"false\"");
    WriteFileBytes(locations, text);
}

::testing::AssertionResult StartAtLevel(Player& player, int level) {
    InputScript script;
    script.NewPlayer();
    // Leaves about a second after the last key for the new profile to be saved before the frame
    // limit, 270, is reached.
    const ProgramResult made = player.Run(script, 4500);
    if (made.timedOut) return ::testing::AssertionFailure() << "the first start timed out";
    if (made.exitCode != 0) return ::testing::AssertionFailure() << "the first start failed: " << made.err;
    std::string save = player.Save();
    // A new player is expected at level 1. The whole element is matched, so a 1 elsewhere in the
    // save is left alone.
    const std::string at = R"(<m_CurrentLevelNumber type="int" value="1"/>)";
    const size_t found = save.find(at);
    if (found == std::string::npos)
        return ::testing::AssertionFailure() << "no current level in the save: " << save.substr(0, 400);
    save.replace(found, at.size(), "<m_CurrentLevelNumber type=\"int\" value=\"" + std::to_string(level) + "\"/>");
    player.Write(save);
    return ::testing::AssertionSuccess();
}

namespace {

// The middle of the named button of the game panel, from its place and picture.
std::optional<Point> PanelButton(const DefinitionLibrary& panel, const std::string& name) {
    const std::optional<Point> at = panel.Find("GamePanel", name);
    const Picture button = ReadPicture(panel.PictureOf(panel.DefinitionOf("GamePanel", name)));
    // Width 0 means the picture could not be read, and then there is no middle to compute: a 60 x
    // 40 button at (900, 700) gives (930, 720).
    if (!at || !button.width) return std::nullopt;
    return Point{at->x + button.width / 2.0f, at->y + button.height / 2.0f};
}

} // namespace

// A place that is not found stays at (0, 0), so check problem before clicking. It holds one
// message, and a missing button replaces one about the sign.
BoardRoad ReadBoardRoad(const fs::path& game, const std::string& signName) {
    BoardRoad road;
    const DefinitionLibrary book(game / "book/book_library.xml");
    if (const std::optional<Point> sign = book.FindFromTop(signName)) road.sign = {sign->x + 40, sign->y + 40};
    else road.problem = "the book places no " + signName;
    const DefinitionLibrary panel(game / "ispypanel/ispypanel_library.xml");
    const std::optional<Point> map = PanelButton(panel, "map_bttn"), hint = PanelButton(panel, "hint_bttn");
    if (!map || !hint) road.problem = "the game panel has no map or hint button";
    if (map) road.mapButton = *map;
    if (hint) road.hintButton = *hint;
    return road;
}

bool HasGamePanel(const fs::path& game) {
    const fs::path package = game / "ispypanel";
    const std::string list = ReadFileBytes(package / "libraries.xml");
    static const std::regex file(R"re(<library\s+file="([^"]+)")re");
    // Listed files are relative to the package folder. Existence is tested first, so a listed
    // library that is absent is skipped without being read.
    for (auto it = std::sregex_iterator(list.begin(), list.end(), file); it != std::sregex_iterator(); ++it)
        if (fs::exists(package / (*it)[1].str()) && DefinitionLibrary(package / (*it)[1].str()).Has("GamePanel"))
            return true;
    return false;
}

ProgramResult EnterBoardAndLeave(Player& player, const BoardRoad& road) {
    InputScript script;
    script.Click(kBoardSignClickMs, road.sign);
    script.Click(kBoardLeaveMs, road.mapButton);
    return player.Run(script, kBoardLeaveMs + 2500, std::to_string(FrameAt(kBoardShownMs)));
}

} // namespace tolvtest
