/*
 * Runs the pipes board from its first load to the change of scene. OnLoad takes the frames from
 * the scene's store or scrambles the solution into a new store, then binds the 36 child pieces to
 * the board. Each turn of a piece goes into the store through OnPieceTurned, while Update compares
 * the pieces with the solution. Once they match, a short delay lets the tap run before the scene
 * is completed.
 */
#include "game/minigames/pipes/PipesBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/random/Random.h"
#include "engine/core/Log.h"
#include "game/minigames/pipes/Pipe.h"
#include "game/minigames/pipes/PipeDataStore.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PipesBoard, "PipesBoard", MinigameBoard, &CreateNew<PipesBoard>, u"PipesBoard")

const LuaClassSpec& PipesBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PipesBoard", {&Board::GetLuaClassName}, {},
                                   &LuaClass<PipesBoard>::ConstructFromLua};
    return desc;
}

// Matching is by exact frame, so each entry must lie in the cycle of its piece. Entries 0 and 15
// do not turn and are right from the start.
const std::array<uint32_t, PipesBoard::kPieceCount> PipesBoard::kSolution = {
    4, 5,  3,  5, 0,  0,  //
    2, 11, 13, 8, 1,  14, //
    3, 9,  15, 6, 4,  5,  //
    5, 2,  3,  9, 10, 2,  //
    2, 8,  9,  6, 11, 2,  //
    3, 6,  3,  1, 1,  6,
};

namespace {
const WString kNextScene = u"fountain_scene_1";
const WString kTapWater = u"fountain_tap_water";
} // namespace

// Index 8 gives "pipe_1_2", as 8 / 6 is 1 and 8 % 6 is 2. These names are also the keys of the
// saved map, so changing them loses saved frames.
WString PipesBoard::PieceName(int index) {
    return FormatW(u"pipe_%d_%d", index / kSize, index % kSize);
}

void PipesBoard::Init(const WString& name) {
    Board::Init(name);
    SetEventHandler(this);
}

void PipesBoard::OnLoad(InstanceHandle) {
    // Building happens once; a repeated load call would otherwise put the pieces back and restart
    // play.
    if (!m_scene || m_playState != kNotBuilt) return;
    std::array<uint32_t, kPieceCount> frames{};
    if (m_scene->m_HasDataStore) m_store = dynamic_cast<PipeDataStore*>(m_scene->GetDataStore());
    if (m_store) {
        // A name missing from the saved map is inserted with frame 0 by the map's operator[].
        for (int i = 0; i < kPieceCount; ++i) frames[size_t(i)] = m_store->m_PipesFrames[PieceName(i)];
    } else {
        m_store = new PipeDataStore();
        Random::Twister& generator = Random::GetThreadGenerator();
        for (int i = 0; i < kPieceCount; ++i) {
            uint32_t frame = kSolution[size_t(i)];
            // Scrambling takes 0 to 3 turns from the solution, so clicks can always bring the
            // piece back: frame 11 with two turns starts at 13. With no turns a piece starts
            // solved.
            for (uint32_t turns = Random::Next(generator) & 3; turns > 0; --turns) frame = Pipe::NextRotationFrame(frame);
            frames[size_t(i)] = frame;
            m_store->m_PipesFrames[PieceName(i)] = frame;
        }
        m_scene->SetDataStore(m_store);
    }
    m_pieces.assign(kPieceCount, nullptr);
    for (int i = 0; i < kPieceCount; ++i) {
        Instance_Base* child = GetChildByName(PieceName(i)).GetMovie<Instance_Base>();
        Pipe* piece = child && child->IsKindOf(Pipe::GetStaticClass()) ? static_cast<Pipe*>(child) : nullptr;
        if (!piece) {
            Log(kLogInstances, "pipes board \"%ls\": no piece \"%ls\"; the board cannot be solved",
                GetName().c_str(), PieceName(i).c_str());
            // The slot stays null, and CheckSolved then keeps returning false.
            continue;
        }
        piece->SetBoard(this);
        piece->SetFrame(int32_t(frames[size_t(i)]));
        m_pieces[size_t(i)] = piece;
    }
    m_playState = kPlaying;
}

void PipesBoard::OnPieceTurned(const Pipe& piece, uint32_t frame) {
    if (m_store) m_store->m_PipesFrames[piece.GetName()] = frame;
    PlaySound(u"mg_pipes_piece_on_click");
}

// Call this only while playing: a match restarts the delay, the tap animation and its sound, so a
// second call after solving would put off the end.
bool PipesBoard::CheckSolved() {
    if (m_pieces.size() != size_t(kPieceCount)) return false;
    for (size_t i = 0; i < m_pieces.size(); ++i)
        if (!m_pieces[i] || uint32_t(m_pieces[i]->GetCurrentFrame()) != kSolution[i]) return false;
    m_finishDelay = kFinishDelay;
    if (Instance_Movie* tap = GetChildByName(u"tape_anim").GetMovie<Instance_Movie>()) {
        tap->SetFrameMultiplier(1.0f);
        tap->SetPlaying(true);
    }
    PlaySound(kTapWater);
    return true;
}

void PipesBoard::Update() {
    MinigameBoard::Update();
    if (m_playState == kPlaying && CheckSolved()) {
        PlaySound(u"ui_31_minigame_finished");
        m_playState = kSolved;
    }
    // The solving update falls through to here and already takes its frame time off the 2.5
    // seconds. Setting kFinished before leaving makes the completion below run once, even if
    // updates go on afterwards.
    if (m_playState != kSolved || m_finishDelay == kFinished) return;
    m_finishDelay -= GetFrameTime();
    if (m_finishDelay > 0.0f) return;
    m_finishDelay = kFinished;
    if (m_scene) m_scene->m_Status = kSceneCompleted;
    StopSound(kTapWater);
    GoToScene(kNextScene);
}

void PipesBoard::Skip() {
    if (m_scene) m_scene->m_Status = kSceneCompleted;
    GoToScene(kNextScene);
}
