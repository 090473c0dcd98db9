/*
 * Lays out the in-memory data a mini-game board runs on: a sound list with its wave files, and a
 * library of movie definitions. The constructor fills the sound text and the file map, and SetUp
 * then loads the library on top of the board fixture. A test adds its scene record with AddScene
 * and hands it to Play, which starts the board, adds the test's content and steps until play
 * begins.
 */
#include "tests/game/minigames/MinigameSceneTest.h"

#include "engine/scene/definitions/Definition_Base.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/popups/ScenePopup.h"

namespace mgscene {

namespace {

// Every sound the boards here play, with the board's own; the drag sound is
// short so that a looped one is told from one played once.
const char16_t* const kSounds[] = {u"ui_27_level_finished", u"ui_29_adventure_puzzle_finished",
                                   u"ui_31_minigame_finished", u"ui_28_level_failed", u"mg_13_minigame_lost",
                                   u"ui_52_hint_heart", u"mg_ftd_good_click", u"mg_ftd_wrong_click",
                                   u"random_click_penalty", u"ui_60_wrong_action_puzzles", u"ui_25_dictionary",
                                   u"mg_wrong_vine", u"mg_fountain_clearing_brush_on_drag"};
// Has to spell one of the names in kSounds, since the constructor compares by text while walking
// that list.
const char16_t* const kShortSound = u"mg_fountain_clearing_brush_on_drag";

// Each name serves both as the sound's name and as its path, Audio\name.wav, which has to match
// the keys the constructor puts in m_files.
std::string SoundList() {
    std::string xml = R"(<Audio><ClassDef name="Music"/><ClassDef name="Effects"/>)"
                      R"(<Sound name="Main_Theme" source="Audio\long.wav" class="Music"/>)";
    for (const char16_t* name : kSounds) {
        const std::string n = WideToUtf8(name);
        xml += "<Sound name=\"" + n + "\" source=\"Audio\\" + n + ".wav\" class=\"Effects\"/>";
    }
    return xml + "</Audio>";
}

// The packages: movies with room for a board's timeline frames; scene
// popups are popups by their definition.
const char* kLibrary = R"(<lib>
    <Definition type="movie" name="ftd_pkg" length="6" fps="60"/>
    <Definition type="movie" name="ftm_pkg" length="2" fps="60"/>
    <Definition type="movie" name="unravel_pkg" length="2" fps="60"/>
    <Definition type="movie" name="pipes_pkg" length="2" fps="60"/>
    <Definition type="movie" name="maze_pkg" length="2" fps="60"/>
    <Definition type="movie" name="jigsaw_pkg" length="2" fps="60"/>
    <Definition type="movie" name="clearing_pkg" length="2" fps="60"/>
    <Definition type="movie" name="paint_pkg" length="2" fps="60"/>
    <Definition type="movie" name="con_pkg" length="2" fps="60"/>
    <Definition type="movie" name="dictionary_pkg" length="2" fps="60"/>
    <Definition type="movie" name="next_pkg" length="1" fps="60"/>
    <Definition type="movie" name="scene_popup" length="3" fps="60"/>
</lib>)";

// Updates a board is given to reach play.
constexpr int kStartSteps = 10;

} // namespace

// The statics are built once and shared by the tests of the process, so the text behind c_str()
// outlives the fixture that points to it.
MinigameSceneTest::MinigameSceneTest() {
    static const std::string list = SoundList();
    sounds = list.c_str();
    static const std::vector<uint8_t> wav = audiotest::SineWav(10.0);
    static const std::vector<uint8_t> shortWav = audiotest::SineWav(0.1);
    for (const char16_t* name : kSounds)
        m_files[u"Audio\\" + WString(name) + u".wav"] = WString(name) == kShortSound ? shortWav : wav;
}

void MinigameSceneTest::SetUp() {
    BoardTest::SetUp();
    // The board fixture leaves the scenes without the puzzle class.
    InstallPuzzleFactory();
    XmlNode file;
    ASSERT_TRUE(file.Parse(kLibrary, false));
    ASSERT_TRUE(library.LoadLibraryFile(file));
    // The library text names no instance class, so it is set by hand, after the load that creates
    // the definition.
    if (Definition_Base* popup = library.Find(u"scene_popup", 0))
        popup->GetNuggets().SetInstanceClass(RInstanceClass::Cast(ScenePopup::GetStaticClass()));
}

void MinigameSceneTest::TearDown() {
    BoardTest::TearDown();
    InstallPuzzleFactory();
}

// The record's number is the count of scenes plus one, taken before the scene is added: the first
// in an empty location gets 1, the next 2.
SceneInfo* MinigameSceneTest::AddScene(const char16_t* name, const char16_t* package, const char16_t* boardClass) {
    auto* scene = new SceneInfo(name, package, int32_t(location->m_Scenes.size()) + 1);
    scene->m_BoardClass = boardClass;
    scene->m_Type = 1;
    // Won by the board's own rule, never by an empty item count.
    scene->m_WinProgress = 1;
    scene->m_Status = kSceneUnlocked;
    location->AddScene(scene);
    return scene;
}

// Returns null when the board cannot be started. The steps are capped, so a board that is slow to
// start comes back in an earlier state than playing.
Board* MinigameSceneTest::Play(SceneInfo* scene, const std::function<void(Board&)>& content) {
    Board* board = StartBoard(scene);
    if (!board) return nullptr;
    if (content) content(*board);
    for (int i = 0; i < kStartSteps && board->GetState() < kBoardPlaying; ++i) Step();
    return board;
}

void MinigameSceneTest::AddFile(const char16_t* name, const std::string& text) {
    m_files[name] = audiotest::Bytes(text);
    // Drops a cached copy, so a file added again under the same name is read with its new text.
    m_cache.Remove(name);
}

// The qualified call steps the audio fixture and leaves the board where it is. The product is cut
// to a whole number: 0.5 gives 30, and less than a sixtieth gives 0.
void MinigameSceneTest::RunAudio(float seconds) { audiotest::AudioTest::Step(int(seconds * 60)); }

} // namespace mgscene
