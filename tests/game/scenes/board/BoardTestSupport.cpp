/*
 * Brings up a game with one player and gives the board tests the means to drive it. The
 * constructor supplies sounds and their files; SetUp then adds definitions, writes the player's
 * records and walks the game into the book. From there StartBoard makes a board through the
 * location host, AddItem hangs items on it, and Step moves clock, scene tree and game together.
 * The scene, level and profile pointers are borrowed from the player's records. The pixel reader
 * and the puzzle factory live outside the fixture, so TearDown has to clear them.
 */
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "engine/core/profiles/IProfile.h"
#include "engine/scene/definitions/Definition_Base.h"
#include "game/scenes/items/MatrixXY.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/ScenePuzzle.h"

#include <fstream>
#include <iterator>

namespace boardtest {

TOLV_IMPLEMENT_RINSTANCECLASS(PanelStandIn, "PanelStandIn", Instance_Movie, &CreateNew<PanelStandIn>, nullptr, nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestPicture, "TestPicture", Instance_Base, &CreateNew<TestPicture>, nullptr, nullptr)

namespace {

// A board sound needs an entry here and its name in kBoardSoundNames. The constructor makes a file
// only for the names in that list, at the path these sources expect: the Audio folder, the name,
// then ".wav".
const char* kBoardSounds = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="Main_Theme" source="Audio\long.wav" class="Music"/>
    <Sound name="album_music" source="Audio\long2.wav" class="Music"/>
    <Sound name="loop" source="Audio\short.wav" class="Effects"/>
    <Sound name="short" source="Audio\short.wav" class="Effects"/>
    <Sound name="ui_27_level_finished" source="Audio\ui_27_level_finished.wav" class="Effects"/>
    <Sound name="ui_29_adventure_puzzle_finished" source="Audio\ui_29_adventure_puzzle_finished.wav" class="Effects"/>
    <Sound name="ui_31_minigame_finished" source="Audio\ui_31_minigame_finished.wav" class="Effects"/>
    <Sound name="ui_28_level_failed" source="Audio\ui_28_level_failed.wav" class="Effects"/>
    <Sound name="mg_13_minigame_lost" source="Audio\mg_13_minigame_lost.wav" class="Effects"/>
    <Sound name="ui_24_regular_SF_item_on_click_2" source="Audio\ui_24_regular_SF_item_on_click_2.wav" class="Effects"/>
    <Sound name="step_deck3" source="Audio\step_deck3.wav" class="Effects"/>
    <Sound name="ui_52_hint_heart" source="Audio\ui_52_hint_heart.wav" class="Effects"/>
</Audio>)";

// "hall" and "roof" must match the package names given to the scene records in SetUp, since the
// boards are made from these definitions.
const char* kBoardLibrary = R"(<lib>
    <Definition type="movie" name="GamePanel" length="1" fps="60"/>
    <Definition type="movie" name="hall" length="1" fps="60"/>
    <Definition type="movie" name="roof" length="1" fps="60"/>
</lib>)";

// A definition that is not found is passed over silently, so a misspelt name shows up only later,
// as an instance of the wrong class.
void SetClassOf(DefinitionLibrary& library, const char16_t* definition, RClass* c) {
    if (Definition_Base* d = library.Find(definition, 0)) d->GetNuggets().SetInstanceClass(RInstanceClass::Cast(c));
}

} // namespace

// The rectangle includes its last column and row, and a negative x1 or y1 stands for the picture's
// edge: with w = 40, x1 = -1 becomes 39. Pixels(4, 2, 1, 0, 2, 0) makes only indices 1 and 2
// opaque. Nothing is clipped, so the rectangle must lie inside the picture.
std::vector<uint32_t> Pixels(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x1 < 0) x1 = w - 1;
    if (y1 < 0) y1 = h - 1;
    std::vector<uint32_t> p(size_t(w) * size_t(h), 0x00FFFFFFu);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) p[size_t(y) * size_t(w) + size_t(x)] = 0xFF808080u;
    return p;
}

// Each board sound has a file of its own: a playing sound is told by its file.
const char16_t* const kBoardSoundNames[] = {u"ui_27_level_finished", u"ui_29_adventure_puzzle_finished",
                                            u"ui_31_minigame_finished", u"ui_28_level_failed",
                                            u"mg_13_minigame_lost", u"ui_24_regular_SF_item_on_click_2",
                                            u"step_deck3", u"ui_52_hint_heart"};

BoardTest::BoardTest() {
    sounds = kBoardSounds;
    // The wave is built once and shared by all tests. Its ten seconds outlast the steps a test
    // takes between starting a sound and asking whether it is playing.
    static const std::vector<uint8_t> wav = audiotest::SineWav(10.0);
    for (const char16_t* name : kBoardSoundNames) m_files[u"Audio\\" + WString(name) + u".wav"] = wav;
}

void BoardTest::SetUp() {
    GameTest::SetUp();
    XmlNode file;
    ASSERT_TRUE(file.Parse(kBoardLibrary, false));
    ASSERT_TRUE(library.LoadLibraryFile(file));
    SetClassOf(library, u"GamePanel", PanelStandIn::GetStaticClass());
    SetClassOf(library, u"hall", Board::GetStaticClass());
    // Pictures of other kinds are refused, so only a TestPicture ever yields pixels here.
    SetImagePixelReader([](Instance_Base& image, uint32_t& w, uint32_t& h, std::vector<uint32_t>& pixels) {
        auto* picture = dynamic_cast<TestPicture*>(&image);
        if (!picture) return false;
        w = uint32_t(picture->width);
        h = uint32_t(picture->height);
        pixels = picture->pixels;
        return true;
    });

    // The player's records: the location, the progress record and the level.
    Start();
    IProfile* profile = game->GetProfileMgr()->CreateProfile(u"Ann");
    auto* locations = new Locations();
    location = new Location();
    location->m_Title = u"Hall";
    location->m_Number = 1;
    location->AddScene(hall = new SceneInfo(u"hall_scene", u"hall", 1));
    location->AddScene(roof = new SceneInfo(u"roof_scene", u"roof", 2));
    // The roof names its board class in the record, while the hall gets it from its definition, so
    // both ways of making a board are in use.
    roof->m_BoardClass = u"Board";
    hall->m_Status = roof->m_Status = kSceneUnlocked;
    hall->m_ItemsToWin = roof->m_ItemsToWin = 3;
    locations->AddLocation(location);
    info = new ProfileInfo();
    info->m_CurrentLevelNumber = 1;
    info->m_GameMode = kGameModeFirstTimeVisitor;
    auto* levels = new Levels();
    auto* lvl = new Level();
    lvl->m_Number = 1;
    lvl->AddEntry(new Level::LevelEntry(u"Hall", u"hall_scene", u"hall_btn"));
    lvl->m_LevelInfo = std::make_unique<LevelInfo>();
    // The level owns this record through its unique_ptr; the fixture only keeps a pointer for the
    // tests to change the clock.
    level = lvl->m_LevelInfo.get();
    level->m_TimeLeft = 100.0f;
    levels->m_Levels.emplace_back(lvl);
    profile->m_ProfileInfos.emplace_back(locations);
    profile->m_ProfileInfos.emplace_back(info);
    profile->m_ProfileInfos.emplace_back(levels);
    // Saving now gives the tests a file to compare with before they change anything.
    game->GetProfileMgr()->Save();
    game->SetNewPlayerPending(false);

    // Into the book, as after a start.
    link.dialogsLoaded = true;
    game->CreateCursor();
    game->Update();
    game->Update();
    ASSERT_EQ(game->GetState(), eGameBook);
    ASSERT_NE(game->GetBook(), nullptr);
    link.book.state = kBookStateIdle;
    link.Take();
}

// Hooks left in place would carry over into whichever test runs next.
void BoardTest::TearDown() {
    SetImagePixelReader(nullptr);
    SetScenePuzzleFactory(nullptr);
    GameTest::TearDown();
}

// Returns null if no board can be made; the current board is then left as it was. The board is set
// up before it becomes current, and it comes back still in the prepare state, so the caller has to
// step it into play.
Board* BoardTest::StartBoard(SceneInfo* scene, int32_t mode) {
    LocationHost& host = GetLocationHost();
    host.SetGameState(kGameStateBoard);
    Board* board = host.CreateBoard(*scene);
    if (!board) return nullptr;
    host.SetupBoard(board, game->GetBook(), scene, mode);
    host.SetCurrentBoard(board);
    return board;
}

void BoardTest::Step(int count) {
    for (int i = 0; i < count; ++i) {
        // The clock moves first, because the time read from it gives the step length that the
        // scene tree is updated with. The game comes last and sees the tree already updated.
        m_clock.Advance(audiotest::kTicksPerSecond / 60);
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
        root->Update(time->GetStepSeconds(kSystemTime));
        game->Update();
    }
}

Item* BoardTest::AddItem(Board& board, const char16_t* id, float x, float y, int32_t w, int32_t h,
                         uint32_t difficulty, const char16_t* group) {
    auto* movie = board.CreateEmptyInstance(id).GetMovie<Instance_Movie>();
    if (!movie) return nullptr;
    movie->SetPosition(x, y);
    Instance_Base* child = nullptr;
    movie->CreateChildInstance(WString(), u"picture", true, RInstanceClass::Cast(TestPicture::GetStaticClass()),
                               &child);
    // The cast of a null child is null too, so one check covers both a failed creation and a wrong
    // class.
    auto* picture = dynamic_cast<TestPicture*>(child);
    if (!picture) return nullptr;
    picture->SetDefinitionName(WString(id) + u".png");
    picture->SetPixels(w, h, Pixels(w, h));
    auto item = std::make_unique<Item>(&board);
    item->SetId(id);
    item->SetName(id);
    item->SetGroup(group);
    item->m_difficulty = difficulty;
    item->BindMovie(movie->GetHandle(), true);
    item->Activate();
    // The pointer is taken before the move empties the unique_ptr. The board's list owns the item
    // from then on, so the result is valid only while the item stays in it.
    Item* raw = item.get();
    board.GetItems().push_back(std::move(item));
    return raw;
}

std::string BoardTest::SavedFile() {
    // Binary mode keeps the bytes exactly as saved. A missing file gives an empty string, not an
    // error.
    std::ifstream file(user.SaveFolder() / "zpk6.save", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace boardtest
