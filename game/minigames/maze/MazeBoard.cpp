/*
 * Runs a maze in which a token is carried by the mouse or stepped by the arrow keys. OnLoad finds
 * the walls, creates the token, restores its position and switches to playing mode. The input
 * handlers mostly record state, namely whether the token is held and which key bits are set, and
 * Update turns that state into movement, footstep sound and the exit test. Moves are checked with
 * IsBlocked and go through MoveToken, which keeps the stored position equal to the shown one.
 */
#include "game/minigames/maze/MazeBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "game/minigames/maze/MazeDataStore.h"
#include "game/shell/records/SceneInfo.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(MazeBoard, "MazeBoard", MinigameBoard, &CreateNew<MazeBoard>, u"MazeBoard")

const LuaClassSpec& MazeBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"MazeBoard", {&MinigameBoard::GetLuaClassName}, {}, &LuaClass<MazeBoard>::ConstructFromLua};
    return desc;
}

namespace {

const WString kNextScene = u"boboli_garden_scene_1";
const WString kStepsSound = u"mg_slow_sand_steps";
constexpr uint32_t kKeyCodeLeft = 37, kKeyCodeUp = 38, kKeyCodeRight = 39, kKeyCodeDown = 40;
// The sampling loop advances 30 degrees per point, so twelve points close the circle; the two
// numbers must change together.
constexpr int kSamplePoints = 12;

// The key's bit and its opposite's; false for keys other than the arrows.
bool ArrowBits(uint32_t key, uint16_t& bit, uint16_t& opposite) {
    switch (key) {
    case kKeyCodeLeft: bit = MazeBoard::kKeyLeft, opposite = MazeBoard::kKeyRight; return true;
    case kKeyCodeUp: bit = MazeBoard::kKeyUp, opposite = MazeBoard::kKeyDown; return true;
    case kKeyCodeRight: bit = MazeBoard::kKeyRight, opposite = MazeBoard::kKeyLeft; return true;
    case kKeyCodeDown: bit = MazeBoard::kKeyDown, opposite = MazeBoard::kKeyUp; return true;
    default: return false;
    }
}

} // namespace

MazeBoard::~MazeBoard() {
    // Only a board that registered in OnLoad has a handler to remove, and the registry itself may
    // be gone by now.
    if (!m_registered) return;
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->RemoveGlobalHandler(GetMovieHandle());
}

Point2 MazeBoard::TokenPosition() const {
    const Instance_Base* token = m_token.GetMovie<Instance_Base>();
    return token ? Point2{token->GetLocalX(), token->GetLocalY()} : Point2{};
}

void MazeBoard::OnLoad(InstanceHandle handle) {
    // Loads of other instances are ignored, and so is a repeated load, because the mode has left
    // kModeLoading by then.
    if (handle != GetMovieHandle() || m_mode != kModeLoading) return;
    Instance_Movie* maze = GetChildByName(u"maze").GetMovie<Instance_Movie>();
    if (maze) {
        m_mask = maze->GetChildByName(u"mask");
        m_token = maze->CreateChildInstance(u"maze_shoe", u"maze_item", true, nullptr, nullptr);
        if (Instance_Base* token = m_token.GetMovie<Instance_Base>()) token->MoveInFrontOf(maze->GetChildByName(u"bg"));
    }
    if (m_scene) {
        // A store already in the scene is reused, which brings the token back to where it was
        // left. Otherwise a new one is handed to the scene, and the board keeps just a pointer to
        // it.
        m_store = dynamic_cast<MazeDataStore*>(m_scene->m_HasDataStore ? m_scene->GetDataStore() : nullptr);
        if (!m_store) {
            m_store = new MazeDataStore();
            m_scene->SetDataStore(m_store);
        }
        MoveToken(m_store->m_ItemX, m_store->m_ItemY);
    }
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) {
        registry->AddGlobalHandler(GetMovieHandle());
        m_registered = true;
    }
    m_mode = kModePlaying;
}

void MazeBoard::MoveToken(float x, float y) {
    if (Instance_Base* token = m_token.GetMovie<Instance_Base>()) token->SetPosition(x, y);
    if (m_store) m_store->m_ItemX = x, m_store->m_ItemY = y;
}

bool MazeBoard::IsBlocked(float x, float y) {
    // The size is measured on the first call and reused afterwards.
    if (!m_measured) {
        m_width = GetWidth(true), m_height = GetHeight(true);
        m_measured = true;
    }
    // The whole circle must fit: with radius 7, x = 7 passes this edge and x = 6 is blocked.
    if (x - kTokenRadius < 0 || x + kTokenRadius > m_width || y - kTokenRadius < 0 || y + kTokenRadius > m_height)
        return true;
    Instance_Base* mask = m_mask.GetMovie<Instance_Base>();
    // Without a mask only the board's edges block.
    if (!mask) return false;
    constexpr double kPi = 3.14159265358979323846;
    // Points on the rim are tested, starting at (x + 7, y) and reaching (x, y - 7) at i = 3. They
    // are converted first because the hit test takes global coordinates.
    for (int i = 0; i < kSamplePoints; ++i) {
        const double angle = i * 30 * kPi / 180;
        const Point2 local{float(x + kTokenRadius * std::cos(angle)), float(y - kTokenRadius * std::sin(angle))};
        Point2 global;
        LocalToGlobalPoint(local, global);
        if (mask->HitTestGlobal(global.x, global.y, false, nullptr).IsValid()) return true;
    }
    return false;
}

void MazeBoard::PickUp(const Point2& mouse) {
    PlaySound(u"mg_11_click_on_token");
    // Clearing the keys keeps an earlier press from moving the token once it is dropped.
    m_keys = m_queued = 0;
    m_held = true;
    m_anchorX = mouse.x, m_anchorY = mouse.y;
    const Point2 token = TokenPosition();
    // The offset keeps the token from jumping to the cursor: token (100, 50) and mouse (103, 48)
    // give (-3, 2).
    m_grabX = token.x - mouse.x, m_grabY = token.y - mouse.y;
}

void MazeBoard::Drop() {
    StopSound(kStepsSound);
    PlaySound(u"mg_12_drop_token");
    m_held = false;
}

void MazeBoard::OnMouseDown(InstanceHandle, int32_t button) {
    if (button != 0 || m_mode != kModePlaying) return;
    Instance_Base* token = m_token.GetMovie<Instance_Base>();
    if (!token) return;
    const Point2 screen = GetScreenMouse();
    if (!token->HitTestGlobal(screen.x, screen.y, false, nullptr).IsValid()) return;
    // A click toggles: the token stays held after the button is released, until it is clicked
    // again or an arrow key is pressed.
    if (m_held)
        Drop();
    else
        PickUp(GetLocalMousePosition());
}

void MazeBoard::OnKeyDown(InstanceHandle, uint32_t key) {
    if (m_mode != kModePlaying) return;
    uint16_t bit = 0, opposite = 0;
    if (!ArrowBits(key, bit, opposite)) return;
    if (m_held) Drop();
    // Opposite directions are never both in m_keys; the later one waits in m_queued. With Left
    // held (1), pressing Right puts 4 in the queue.
    if (m_keys & opposite)
        m_queued |= bit;
    else
        m_keys |= bit;
}

void MazeBoard::OnKeyUp(InstanceHandle, uint32_t key) {
    if (m_mode != kModePlaying) return;
    uint16_t bit = 0, opposite = 0;
    if (!ArrowBits(key, bit, opposite)) return;
    m_keys &= uint16_t(~bit);
    m_queued &= uint16_t(~bit);
    // Releasing a key lets its waiting opposite take over: after Left is released, Right's 4 moves
    // from m_queued to m_keys.
    if (m_queued & opposite) {
        m_queued &= uint16_t(~opposite);
        m_keys |= opposite;
    }
}

void MazeBoard::MoveWithMouse(bool moveX, bool moveY) {
    const float dx = m_targetX - m_anchorX, dy = m_targetY - m_anchorY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Without this test the division below would be by zero.
    if (distance == 0) return;
    const float stepX = moveX ? dx / distance : 0, stepY = moveY ? dy / distance : 0;
    // The path is walked in steps of at most one unit, each tested, so a fast mouse cannot carry
    // the token through a wall. From (0, 0) to (3, 4) the distance is 5 and the step (0.6, 0.8),
    // giving five steps. Half a unit of tolerance ends the walk even if the target is not hit
    // exactly.
    while ((moveX && std::fabs(m_targetX - m_anchorX) > 0.5f) || (moveY && std::fabs(m_targetY - m_anchorY) > 0.5f)) {
        const float x = m_anchorX + m_grabX + stepX, y = m_anchorY + m_grabY + stepY;
        // On a wall the anchor stays with the last free position, so the token remains at anchor
        // plus grab offset.
        if (IsBlocked(x, y)) return;
        m_anchorX += stepX, m_anchorY += stepY;
        MoveToken(x, y);
    }
}

bool MazeBoard::KeyStep(bool moveX, bool moveY) {
    float dx = 0, dy = 0;
    if (moveX) dx = (m_keys & kKeyLeft) ? -kKeyStep : (m_keys & kKeyRight) ? kKeyStep : 0;
    if (moveY) dy = (m_keys & kKeyUp) ? -kKeyStep : (m_keys & kKeyDown) ? kKeyStep : 0;
    if (moveX && moveY && dx != 0 && dy != 0) {
        // A diagonal step is shortened to about 2.83 on each axis, so its length is still 4.
        const float root2 = float(std::sqrt(2.0));
        dx /= root2, dy /= root2;
    }
    if (!IsSoundPlaying(kStepsSound)) PlaySound(kStepsSound);
    const Point2 token = TokenPosition();
    if (IsBlocked(token.x + dx, token.y + dy)) return false;
    MoveToken(token.x + dx, token.y + dy);
    return true;
}

void MazeBoard::UpdateStepsSound(float moved) {
    if (moved > 0) {
        m_moving = true;
        if (!IsSoundPlaying(kStepsSound)) PlaySound(kStepsSound);
        return;
    }
    if (m_moving) {
        // The first still update only starts the tail, and later ones count it down, so a short
        // pause does not cut the sound. With a frame time of 0.2, the third still update stops it.
        m_moving = false;
        m_stepsTail = kStepsTail;
        return;
    }
    m_stepsTail -= GetFrameTime();
    if (m_stepsTail <= 0) StopSound(kStepsSound);
}

void MazeBoard::TestExit() {
    const Point2 token = TokenPosition();
    // Fractions are dropped before the comparison and the borders count as inside, so x = 650.9
    // still reaches the exit.
    const int32_t x = int32_t(token.x), y = int32_t(token.y);
    if (x < kExitLeft || x > kExitRight || y < kExitTop || y > kExitBottom) return;
    m_held = false;
    m_keys = m_queued = 0;
    // Leaving playing mode makes the input handlers and later updates return early, so the exit
    // fires once.
    m_mode = kModeFinished;
    PlaySound(u"ui_31_minigame_finished");
    GoToScene(kNextScene);
}

void MazeBoard::Update() {
    MinigameBoard::Update();
    if (m_mode != kModePlaying || GetState() != kBoardPlaying) {
        StopSound(kStepsSound);
        return;
    }
    const Point2 before = TokenPosition();
    if (m_held) {
        const Point2 mouse = GetLocalMousePosition();
        m_targetX = mouse.x, m_targetY = mouse.y;
        MoveWithMouse(true, true);
        // The direct path may have stopped at a wall; trying x alone and then y alone lets the
        // token slide along it.
        MoveWithMouse(true, false);
        MoveWithMouse(false, true);
    } else if (m_keys != 0) {
        // The first attempt that succeeds ends the chain, so there is at most one step per update.
        // With Up and Right against a wall on the right, the first two fail and the third moves up
        // by the full 4.
        if (!KeyStep(true, true) && !KeyStep(true, false)) KeyStep(false, true);
    }
    // Comparing real positions means that pushing against a wall counts as no movement.
    const Point2 after = TokenPosition();
    const float mx = after.x - before.x, my = after.y - before.y;
    UpdateStepsSound(std::sqrt(mx * mx + my * my));
    TestExit();
}

void MazeBoard::Skip() {
    m_held = false;
    // Skipping leads to the same scene as the exit but without the finishing sound.
    m_mode = kModeFinished;
    GoToScene(kNextScene);
}
