/*
 * Runs finds in a row as a two-state machine with a counter and two timers. OnItemFound refills
 * both timers, gives the rewards and moves from idle to the chain; Tick runs the timers down and
 * goes back to idle, where OnEnterState clears the count. The movie may be missing, so its handle
 * is tested at each use, and the chain still counts without it.
 */
#include "game/scenes/rules/RewardManager.h"

#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

namespace {
constexpr const char16_t* kRewardsDefinition = u"rewards_movie";
constexpr const char16_t* kRewardsInstance = u"Instance_Text";
constexpr const char16_t* kTimeReward = u"zpk6_add_time_3";
// Seconds earned by the third, fourth and fifth find in a row.
constexpr int32_t kChainBonus[] = {20, 30, 50};
} // namespace

RewardManager::RewardManager(Board* board) : m_board(board) {
    if (m_board) m_movie = m_board->CreateInstance(kRewardsDefinition, kRewardsInstance);
    Centre();
    SetState(kIdle);
}

void RewardManager::Centre() {
    auto* movie = m_movie.GetMovie<Instance_Base>();
    if (!movie) return;
    float left, top, right, bottom;
    movie->GetBounds(left, top, right, bottom, true);
    // Moves the movie by the distance its middle is off, so it must run again after a change of
    // frame or scale. Bounds from 500 to 700 have their middle at 600, which gives a dx of 22.
    const float dx = kCentreX - (left + right) * 0.5f, dy = kCentreY - (top + bottom) * 0.5f;
    movie->SetPosition(movie->GetLocalX() + dx, movie->GetLocalY() + dy);
}

void RewardManager::OnEnterState(int32_t state) {
    if (state != kIdle) return;
    m_window = -1;
    m_displayTime = -1;
    m_count = 0;
    if (auto* movie = m_movie.GetMovie<Instance_Base>()) {
        movie->SetVisible(false);
        movie->SetScaleXY(1.0f, 1.0f);
    }
    Centre();
}

void RewardManager::OnItemFound() {
    ++m_count;
    m_window = kWindow;
    m_displayTime = kDisplay;
    if (m_count >= 3 && m_board) {
        if (auto* movie = m_movie.GetMovie<Instance_Movie>()) {
            movie->SetFrame(m_count - 3);
            movie->SetVisible(true);
        }
        const Point2 mouse = m_board->GetLocalMousePosition();
        const SceneInfo* scene = m_board->GetScene();
        const bool yourRoom = scene && scene->m_Name == u"your_room_scene_1";
        m_board->CreateParticleEffect(yourRoom ? u"zpk6_glance_your_room" : u"zpk6_3_in_row_2", WString(), mouse.x,
                                      mouse.y);
        // Keeps the index inside kChainBonus: finds 3, 4 and 5 earn 20, 30 and 50 seconds. A sixth
        // still gets the glance effect, but no time.
        if (m_count <= 5) {
            Instance_Movie* root = UiRoot();
            const InstanceHandle effect =
                root ? root->CreateParticleEffect(kTimeReward, WString(), mouse.x, mouse.y) : InstanceHandle();
            m_board->AddTime(kChainBonus[m_count - 3], effect);
            if (Audio* audio = Audio::GetInstance()) audio->PlaySound(u"ui_53_items_in_row", false);
        }
    }
    if (GetState() == kIdle) SetState(kChain);
    Centre();
}

void RewardManager::Tick() { Update(); }

void RewardManager::OnUpdateState(int32_t state) {
    if (state != kChain) return;
    const float seconds = BoardFrameSeconds();
    m_window -= seconds;
    m_displayTime -= seconds;
    if (m_window <= 0) {
        SetState(kIdle);
        return;
    }
    auto* movie = m_movie.GetMovie<Instance_Base>();
    if (m_displayTime > 0) {
        // Grows with the time since the last find: after 1 s the scale is about 1.14, and about
        // 1.29 when the 2 s display ends.
        const float scale = 1.0f + 0.5f * (kWindow - m_window) / kWindow;
        if (movie) movie->SetScaleXY(scale, scale);
        Centre();
    } else if (m_displayTime != -1.0f) {
        // The value -1 marks the movie as hidden, so this is done once while the window runs on.
        m_displayTime = -1;
        if (movie) movie->SetVisible(false);
    }
}
