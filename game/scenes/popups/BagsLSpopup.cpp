/*
 * Runs an idle animation in which a randomly chosen bag is set playing after each wait. Loading
 * collects the bags, Activate enters the running state, and each update then passes the frame time
 * to Step. Step counts m_delay down and calls StartRandomBag when it runs out.
 */
#include "game/scenes/popups/BagsLSpopup.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/scene/instances/Instance_Image.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/ambient/GameRandom.h"

#include <string>

using namespace TolvEngine;

// Run-time parent Popup: a type test against ScenePopup is false for it.
TOLV_IMPLEMENT_LUA_RCLASS(BagsLSpopup, "BagsLSpopup", Popup, &CreateNew<BagsLSpopup>, u"BagsLSpopup")

const LuaClassSpec& BagsLSpopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"BagsLSpopup", {&Popup::GetLuaClassName}, {},
                                   &LuaClass<BagsLSpopup>::ConstructFromLua};
    return desc;
}

namespace {

// Marks that no wait is drawn yet. It is assigned exactly, so comparing floats with == works.
constexpr float kNoDelay = -1.0f;
constexpr float kSwaySpeed = 1.4f;

}  // namespace

void BagsLSpopup::Activate() {
    ScenePopup::Activate();
    SetState(kRunning);
}

void BagsLSpopup::OnLoad(InstanceHandle handle) {
    ScenePopup::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    m_bags.clear();
    // The names must be numbered from 1 without a gap: with bag_1, bag_2 and bag_4, only two bags
    // are kept.
    for (int i = 1;; ++i) {
        const InstanceHandle bag = GetChildByName(Utf8ToWide("bag_" + std::to_string(i)));
        if (!bag.IsValid()) break;
        m_bags.push_back(bag);
    }
}

void BagsLSpopup::OnUpdate(InstanceHandle handle) {
    Panel::OnUpdate(handle);
    if (IsOwnLoad(handle)) StateMachine::Update();
}

void BagsLSpopup::OnUpdateState(int32_t state) {
    if (state == kRunning) Step(BoardFrameSeconds());
}

void BagsLSpopup::Step(float seconds) {
    if (m_delay == kNoDelay) {
        // Gives a wait of 4.25 to 5.95 seconds. Counting starts with the next step.
        m_delay = RandomRange(5.0f, 7.0f) * 0.85f;
        return;
    }
    m_delay -= seconds;
    if (m_delay >= 0.0f) return;
    m_delay = kNoDelay;
    StartRandomBag();
}

void BagsLSpopup::StartRandomBag() {
    if (m_bags.empty()) return;
    const int count = int(m_bags.size());
    // Bags already playing are drawn again. The limit ends the loop when all of them play: with 4
    // bags, after 13 draws no bag starts and the next wait begins.
    for (int draw = 0; draw < 3 * count + 1; ++draw) {
        const int index = RandomInt(count - 1);
        auto* bag = m_bags[size_t(index)].GetMovie<Instance_Movie>();
        if (!bag || bag->IsPlaying()) continue;
        bag->SetFrameMultiplier(kSwaySpeed);
        bag->SetPlaying(true);
        if (auto* view = bag->GetChildByName(u"bag_view").GetMovie<Instance_Movie>()) {
            view->SetFrame(index);
            SetPixelHitTest(*view);
        }
        return;
    }
}
