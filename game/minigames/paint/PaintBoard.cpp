/*
 * Runs the colouring game from loading to the exit. A subclass's OnLoad leads through BuildOnLoad
 * and BuildBoard to Build, which creates the area and the tubes. In play, a mouse press picks up a
 * tube or drops its colour, Update carries the held tube along, and mouse moves light the piece
 * under its tip. Once IsSolved holds, the board enters kStateSolved, which opens the phone popup
 * in one scene and completes the scene elsewhere. m_held points into m_tubes and is null while no
 * tube is carried.
 */
#include "game/minigames/paint/PaintBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/Button.h"
#include "game/minigames/paint/AreaPiece.h"
#include "game/minigames/paint/PaintArea.h"
#include "game/minigames/paint/PaintTube.h"
#include "game/scenes/board/BoardHelpers.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PaintBoard, "PaintBoard", MinigameBoard, &CreateNew<PaintBoard>, u"PaintBoard")
TOLV_IMPLEMENT_LUA_RCLASS(PaintAlmondsBoard, "PaintAlmondsBoard", PaintBoard, &CreateNew<PaintAlmondsBoard>,
                          u"PaintAlmondsBoard")
TOLV_IMPLEMENT_LUA_RCLASS(PaintCakeBoard, "PaintCakeBoard", PaintBoard, &CreateNew<PaintCakeBoard>,
                          u"PaintCakeBoard")

const LuaClassSpec& PaintBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PaintBoard", {&MinigameBoard::GetLuaClassName}, {}, &LuaClass<PaintBoard>::ConstructFromLua};
    return desc;
}
const LuaClassSpec& PaintAlmondsBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PaintAlmondsBoard", {&PaintBoard::GetLuaClassName}, {}, &LuaClass<PaintAlmondsBoard>::ConstructFromLua};
    return desc;
}
const LuaClassSpec& PaintCakeBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PaintCakeBoard", {&PaintBoard::GetLuaClassName}, {}, &LuaClass<PaintCakeBoard>::ConstructFromLua};
    return desc;
}

namespace {

// In this scene a solved or skipped picture leads to the phone popup instead of completing the
// scene.
const WString kPhoneScene = u"dining_room_scene_2";
const WString kPhonePopup = u"level_37_after_almonds_phone_popup";

// Each name serves both to find the tube movie and to derive its colour, so it must be one that
// PaintTube::ColourOf knows.
const std::vector<const char16_t*> kAlmondTubes = {u"paint_tube_pink", u"paint_tube_yellow", u"paint_tube_green",
                                                   u"paint_tube_blue"};
// Listed from back to front: green ends lowest and yellow on top.
const std::vector<const char16_t*> kAlmondTubeOrder = {u"paint_tube_green", u"paint_tube_pink", u"paint_tube_blue",
                                                       u"paint_tube_yellow"};
const std::vector<const char16_t*> kCakeTubes = {u"paint_tube_white", u"paint_tube_coral", u"paint_tube_yellow",
                                                 u"paint_tube_green", u"paint_tube_blue"};
const std::vector<const char16_t*> kCakeTubeOrder = {u"paint_tube_green", u"paint_tube_blue", u"paint_tube_yellow",
                                                     u"paint_tube_coral", u"paint_tube_white"};

} // namespace

// Constructor and destructor stand here because the unique_ptr members need the full PaintArea and
// PaintTube types, which the header only forward-declares.
PaintBoard::PaintBoard() = default;
PaintBoard::~PaintBoard() = default;

// Needs a non-null area. A missing main movie does not stop the build; the steps that use it are
// skipped.
void PaintBoard::Build(const WString& mainName, std::unique_ptr<PaintArea> area,
                       const std::vector<const char16_t*>& tubes) {
    m_mainMovie = GetChildByName(mainName);
    // When the main movie is not a child of the board, it is looked up under the UI root.
    if (!m_mainMovie.IsValid())
        if (Instance_Movie* root = UiRoot()) m_mainMovie = root->GetChildByName(mainName);
    Instance_Movie* main = m_mainMovie.GetMovie<Instance_Movie>();
    if (main) {
        main->SetPosition(0, 0);
        main->SetEventHandler(this);
        m_background = main->GetChildByName(u"paint_background");
        if (Instance_Movie* background = m_background.GetMovie<Instance_Movie>()) background->SetFrame(0);
    }
    m_area = std::move(area);
    m_area->Init(m_mainMovie, m_scene);
    for (const char16_t* name : tubes) m_tubes.push_back(std::make_unique<PaintTube>(this, m_mainMovie, name));
    // Must follow the creation of the tubes, because stacking finds them by name in m_tubes.
    ArrangeTubes();
    if (main) {
        m_clearButton = main->GetChildByName(u"ClearButton");
        if (auto* button = dynamic_cast<Button*>(m_clearButton.GetMovie<Instance_Base>())) button->SetListener(this);
    }
    m_held = nullptr;
    // Set last, so that Update and the solved check on entering play leave a half-built board
    // alone.
    m_built = true;
}

void PaintBoard::StackTubes(const std::vector<const char16_t*>& order) {
    for (const char16_t* name : order)
        if (PaintTube* tube = FindTube(name))
            if (Instance_Base* movie = tube->GetMovie().GetMovie<Instance_Base>()) movie->MoveToFront();
}

// Works in two steps. The load of the board's own movie only installs the board as handler on the
// main movie, and only where none is set; the main movie's own load, recognised by name, then
// builds. Later loads return at once.
void PaintBoard::BuildOnLoad(const InstanceHandle& loaded, const WString& mainName) {
    if (m_built) return;
    if (loaded == GetMovieHandle()) {
        if (auto* main = GetChildByName(mainName).GetMovie<Instance_Movie>(); main && !main->GetEventHandler())
            main->SetEventHandler(this);
        return;
    }
    const Instance_Base* movie = loaded.GetMovie<Instance_Base>();
    if (movie && movie->GetName() == mainName) BuildBoard();
}

PaintTube* PaintBoard::FindTube(const WString& name) const {
    for (const auto& tube : m_tubes)
        if (tube->GetName() == name) return tube.get();
    return nullptr;
}

// Colours restored from a save never passed DropColour's clash test, so neighbours are compared
// again here. The first pass rules out -1, which keeps two uncoloured neighbours from counting as
// a clash in the second. An area without pieces counts as solved.
bool PaintBoard::IsSolved() const {
    if (!m_area) return false;
    for (const auto& piece : m_area->GetPieces())
        if (piece->GetColour() == -1) return false;
    for (const auto& piece : m_area->GetPieces())
        if (piece->HasNeighbourColoured(piece->GetColour())) return false;
    return true;
}

void PaintBoard::SetClearEnabled(bool on) {
    if (auto* button = dynamic_cast<Button*>(m_clearButton.GetMovie<Instance_Base>())) button->SetEnabled(on);
}

// Leaves the Clear button to the caller: a drop outside the picture enables it again, a solved
// picture does not.
void PaintBoard::PutTubeBack() {
    if (m_held) m_held->ReturnHome();
    if (m_area) m_area->ClearHighlights();
    m_held = nullptr;
}

// A press has three outcomes: off the picture the tube goes home, on a clash the culprits light
// up, otherwise the piece takes the colour. In the last two the tube stays in hand, so one pick-up
// can paint several pieces until the picture is solved.
void PaintBoard::DropColour() {
    if (!m_held || !m_area) return;
    const Point2 point = m_held->GetPaintPoint();
    AreaPiece* piece = m_area->PieceAt(point.x, point.y);
    if (!piece) {
        PutTubeBack();
        // Blocks pick-ups until the next Update, so a further mouse-down in the same frame cannot
        // take the tube straight back.
        m_repickGuard = true;
        SetClearEnabled(true);
        return;
    }
    const int32_t colour = m_held->GetColour();
    // Only the neighbours are tested, so a coloured piece may be repainted. With the pink tube,
    // colour 2, a piece is refused if a neighbour already has 2.
    if (piece->HasNeighbourColoured(colour)) {
        PlaySound(u"mg_06_area_wrong_click");
        m_area->ClearHighlights();
        // Frame 0 marks the piece aimed at and frame 1 the neighbours that already have the
        // colour.
        piece->SetHighlight(0);
        for (AreaPiece* neighbour : piece->Neighbours())
            if (neighbour->GetColour() == colour) neighbour->SetHighlight(1);
        return;
    }
    piece->SetColour(colour);
    PlaySound(u"mg_05_area_good_click");
    if (!IsSolved()) return;
    // The tube goes home before the state changes, because outside play neither Update nor the
    // mouse handlers would move it.
    PutTubeBack();
    SetState(kStateSolved);
}

void PaintBoard::UpdateDragHighlight() {
    if (!m_held || !m_area) return;
    const Point2 point = m_held->GetPaintPoint();
    AreaPiece* piece = m_area->PieceAt(point.x, point.y);
    const AreaPiece* before = nullptr;
    // The piece lit at frame 0 has to be found before ClearHighlights erases it. Comparing it with
    // the new piece makes the sound play on entering a piece, not on each move within it.
    for (const auto& p : m_area->GetPieces())
        if (p->GetHighlight() == 0) before = p.get();
    m_area->ClearHighlights();
    if (!piece) return;
    piece->SetHighlight(0);
    if (piece != before) PlaySound(u"mg_04_area_on_over");
}

// SetColour also writes -1 to the store, so clearing wipes the saved progress too.
void PaintBoard::ClearAll() {
    if (!m_area) return;
    for (const auto& piece : m_area->GetPieces()) piece->SetColour(-1);
    m_area->ClearHighlights();
}

// An empty hand looks for a resting tube, a full one for the carried tube. The pick-up returns at
// once, so one event cannot both take a tube and drop its colour.
void PaintBoard::OnMouseDown(InstanceHandle handle, int32_t) {
    if (GetState() != kBoardPlaying) return;
    const Point2 mouse = GetScreenMouse();
    if (!m_held) {
        if (m_repickGuard) return;
        for (const auto& tube : m_tubes) {
            if (!tube->IsPressed(u"placed_tube", handle, mouse.x, mouse.y)) continue;
            PlaySound(u"mg_03_tube_on_click");
            tube->PickUp();
            m_held = tube.get();
            SetClearEnabled(false);
            return;
        }
        return;
    }
    if (m_held->IsPressed(u"taken_tube", handle, mouse.x, mouse.y)) DropColour();
}

void PaintBoard::OnMouseEnter(InstanceHandle handle) {
    if (GetState() != kBoardPlaying || m_held) return;
    for (const auto& tube : m_tubes)
        if (tube->GetMovie() == handle) PlaySound(u"mg_02_tube_on_over");
}

// Resting tubes send moves here too, but UpdateDragHighlight does nothing while no tube is held.
void PaintBoard::OnMouseMove(InstanceHandle handle) {
    if (GetState() != kBoardPlaying) return;
    for (const auto& tube : m_tubes)
        if (tube->GetMovie() == handle) UpdateDragHighlight();
}

void PaintBoard::OnButtonClick(Button* button) {
    if (button && button->GetHandle() == m_clearButton) {
        // Clearing is refused while a tube is carried, and the click is not passed on to the base
        // class.
        if (m_held) return;
        PlaySound(u"mg_on_clear");
        ClearAll();
        return;
    }
    MinigameBoard::OnButtonClick(button);
}

void PaintBoard::Update() {
    MinigameBoard::Update();
    if (GetState() != kBoardPlaying || !m_built) return;
    if (m_held) {
        Point2 mouse = GetScreenMouse();
        // FollowMouse sets a position inside the main movie, so the screen point is converted to
        // that movie's units first.
        if (Instance_Movie* main = m_mainMovie.GetMovie<Instance_Movie>()) main->GlobalToLocalPoint(mouse, mouse);
        m_held->FollowMouse(mouse.x, mouse.y);
    }
    m_repickGuard = false;
}

void PaintBoard::OpenPhoneCall() {
    ShowMessagePopup(kPhonePopup);
    PlaySound(u"phone_ring");
}

// A picture restored as solved goes straight to kStateSolved and skips the base class's entry into
// play.
void PaintBoard::OnEnterState(int32_t state) {
    if (state == kBoardPlaying) {
        if (m_built && IsSolved()) {
            SetState(kStateSolved);
            return;
        }
        // Board's entry into play resumes the effects and shows the balloon.
        MinigameBoard::OnEnterState(state);
        return;
    }
    if (state == kStateSolved) {
        if (GetSceneName() == kPhoneScene) {
            // The flag limits the popup to once per board object, however often the state is
            // entered.
            if (!m_phoneCalled) OpenPhoneCall();
            m_phoneCalled = true;
        } else {
            CompleteScene();
        }
        return;
    }
    MinigameBoard::OnEnterState(state);
}

void PaintBoard::OnUpdateState(int32_t state) {
    // The solved state is handled entirely here, so the base class gets neither its entry nor its
    // updates.
    if (state == kStateSolved) return;
    MinigameBoard::OnUpdateState(state);
}

// Takes the same exit as a solved picture without touching colours or state.
void PaintBoard::Skip() {
    if (GetSceneName() == kPhoneScene)
        OpenPhoneCall();
    else
        CompleteScene();
}

void PaintAlmondsBoard::OnLoad(InstanceHandle handle) {
    MinigameBoard::OnLoad(handle);
    BuildOnLoad(handle, u"PaintAlmonds");
}

void PaintAlmondsBoard::BuildBoard() {
    // Creates almond_1 to almond_50 inside the paint_almonds movie.
    Build(u"PaintAlmonds", std::make_unique<AlmondsArea>(this, u"paint_almonds", 50), kAlmondTubes);
}

// Runs after the build and again whenever a tube returns home, since picking one up moves it to
// the front.
void PaintAlmondsBoard::ArrangeTubes() { StackTubes(kAlmondTubeOrder); }

void PaintCakeBoard::OnLoad(InstanceHandle handle) {
    MinigameBoard::OnLoad(handle);
    BuildOnLoad(handle, u"PaintCake");
}

void PaintCakeBoard::BuildBoard() {
    // Creates paint_cp_1 to paint_cp_30 inside the paint_cake movie.
    Build(u"PaintCake", std::make_unique<Cake>(this, u"paint_cake", 30), kCakeTubes);
}

void PaintCakeBoard::ArrangeTubes() { StackTubes(kCakeTubeOrder); }
