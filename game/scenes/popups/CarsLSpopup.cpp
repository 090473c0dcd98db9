/*
 * Drives vehicles across the scene, starting a random one after each wait. Loading finds them by
 * name and records handle, start position and direction under one index. Once Activate has set the
 * running state, Step both counts down to the next start and moves the current vehicle.
 * StartVehicle stops the previous vehicle, puts the new one at its start and plays its sound.
 */
#include "game/scenes/popups/CarsLSpopup.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Image.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/records/SceneInfo.h"
#include "game/shell/ambient/GameRandom.h"

#include <string>

using namespace TolvEngine;

// Run-time parent Popup: a type test against ScenePopup is false for it.
TOLV_IMPLEMENT_LUA_RCLASS(CarsLSpopup, "CarsLSpopup", Popup, &CreateNew<CarsLSpopup>, u"CarsLSpopup")

const LuaClassSpec& CarsLSpopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"CarsLSpopup", {&Popup::GetLuaClassName}, {},
                                   &LuaClass<CarsLSpopup>::ConstructFromLua};
    return desc;
}

namespace {

constexpr float kNoDelay = -1.0f;
constexpr float kScale = 0.7f;
constexpr float kDrop = 30.0f;

void GotoFirstFrame(Instance_Movie& vehicle, const char16_t* child) {
    if (auto* part = vehicle.GetChildByName(child).GetMovie<Instance_Movie>()) part->SetFrame(1);
}

}  // namespace

void CarsLSpopup::Activate() {
    ScenePopup::Activate();
    SetState(kRunning);
}

void CarsLSpopup::OnLoad(InstanceHandle handle) {
    ScenePopup::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    const SceneInfo* scene = m_board ? m_board->GetScene() : nullptr;
    const bool restaurant = scene && scene->m_Name == u"restaurant_scene_1";
    const struct {
        const char* kind;
        const char* side;
    } pairs[] = {{"bus", "l"}, {"bus", "r"}, {"car", "l"}, {"car", "r"}};
    // The order fixes the indices: left buses, right buses, left cars, right cars. StartVehicle
    // picks the animation speed by index, so reordering the pairs changes it.
    for (const auto& pair : pairs) {
        for (int i = 1;; ++i) {
            const std::string name = std::string(pair.kind) + "_" + std::to_string(i) + "_" + pair.side;
            const InstanceHandle found = GetChildByName(Utf8ToWide(name));
            auto* vehicle = found.GetMovie<Instance_Movie>();
            // The first missing number ends the search for this kind and side, so numbering must
            // run from 1 without gaps.
            if (!vehicle) break;
            vehicle->SetScaleXY(kScale, kScale);
            // The drop comes before the start is recorded, so a vehicle placed at y 100 is stored,
            // and later restarted, at 130.
            vehicle->SetPosition(vehicle->GetLocalX(), vehicle->GetLocalY() + kDrop);
            m_vehicles.push_back(found);
            m_starts.emplace_back(vehicle->GetLocalX(), vehicle->GetLocalY());
            m_directions.push_back(pair.side[0] == 'r' ? 1 : -1);
            SetPixelHitTest(*vehicle);
            if (!restaurant) {
                GotoFirstFrame(*vehicle, u"view");
                GotoFirstFrame(*vehicle, u"wheel_1");
                GotoFirstFrame(*vehicle, u"wheel_2");
            }
        }
    }
}

void CarsLSpopup::OnUpdate(InstanceHandle handle) {
    Panel::OnUpdate(handle);
    // While another board is current, both the wait and the moving vehicle stand still. Without a
    // board the popup runs on.
    if (IsOwnLoad(handle) && (!m_board || m_board->IsCurrentBoard())) StateMachine::Update();
}

void CarsLSpopup::OnUpdateState(int32_t state) {
    if (state == kRunning) Step(BoardFrameSeconds());
}

void CarsLSpopup::Step(float seconds) {
    // The step that draws a wait returns before the movement below, so the current vehicle pauses
    // for that step.
    if (m_delay == kNoDelay) {
        m_delay = RandomRange(9.818182f, 18.90909f);
        return;
    }
    m_delay -= seconds;
    if (m_delay < 0.0f) {
        m_delay = kNoDelay;
        // No vehicle: nothing to draw from.
        if (!m_vehicles.empty()) StartVehicle(RandomInt(int(m_vehicles.size()) - 1));
        return;
    }
    // No vehicle has started yet, and -1 must not be used as an index.
    if (m_current < 0) return;
    // Scaling by the frame time keeps the speed independent of the frame rate: a step of 1/60
    // second moves 6.16 units, so one second covers about 370.
    m_x += float(m_directions[size_t(m_current)]) * 2.8f * 2.2f * (seconds * 60.0f);
    if (auto* vehicle = m_vehicles[size_t(m_current)].GetMovie<Instance_Movie>())
        vehicle->SetPosition(m_x, m_starts[size_t(m_current)].second);
}

// The index must be valid in all three lists. Drawing the current vehicle again is fine: it is
// stopped, then sent back to its start.
void CarsLSpopup::StartVehicle(int32_t index) {
    if (m_current >= 0)
        if (auto* previous = m_vehicles[size_t(m_current)].GetMovie<Instance_Movie>()) previous->SetPlaying(false);
    // The index and position are set before the handle is checked, so if the vehicle has gone,
    // Step only advances m_x until the next start.
    m_current = index;
    m_x = m_starts[size_t(index)].first;
    m_y = m_starts[size_t(index)].second;
    auto* vehicle = m_vehicles[size_t(index)].GetMovie<Instance_Movie>();
    if (!vehicle) return;
    vehicle->SetFrame(0);
    vehicle->SetFrameMultiplier(index <= 1 ? 4.4f : 5.28f);
    vehicle->SetPlaying(true);
    vehicle->SetPosition(m_x, m_y);
    const bool bus = vehicle->GetName().rfind(u"bus", 0) == 0;
    const bool left = m_directions[size_t(index)] < 0;
    const char16_t* sound = bus ? (left ? u"bus_left_to_right" : u"bus_right_to_left")
                                : (left ? u"car_left_to_right" : u"car_right_to_left");
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(sound, false);
}
