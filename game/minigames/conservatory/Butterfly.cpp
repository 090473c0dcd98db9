/*
 * Moves a butterfly along a ButterflyPath, one step of the curve parameter per call of Fly. Start
 * must come first, since it stores the path, finds the two direction children and works out the
 * first step. At the end of a segment Fly goes on to the next, wraps after the last, and has the
 * step computed anew.
 */
#include "game/minigames/conservatory/Butterfly.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/conservatory/ButterflyPath.h"
#include "game/scenes/board/BoardHelpers.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(Butterfly, "Butterfly", Instance_Movie, &CreateNew<Butterfly>, u"Butterfly")

const LuaClassSpec& Butterfly::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Butterfly", {&Instance_Movie::GetLuaClassName}, {}, &LuaClass<Butterfly>::ConstructFromLua};
    return desc;
}

void Butterfly::Start(const ButterflyPath* path, int32_t direction) {
    m_path = path;
    // The count is cached, so a path rebuilt with fewer or more segments needs a new Start.
    m_segmentCount = path ? int32_t(path->GetSegments().size()) : 0;
    if (path && !path->GetPoints().empty()) SetPosition(path->GetPoints()[0].x, path->GetPoints()[0].y);
    m_moving = true;
    // Looked up before SetDirection, which shows one child and hides the other.
    m_left = GetChildByName(u"leftmove");
    m_right = GetChildByName(u"rightmove");
    SetDirection(direction);
    SetScaleXY(2.0f, 2.0f);
    SetFrameMultiplier(0.15f);
    UpdateStep();
    SetEventHandler(this);
    SetPlayingRecursive(true);
}

void Butterfly::SetDirection(int32_t direction) {
    if (direction == m_direction) return;
    Instance_Base* left = m_left.GetMovie<Instance_Base>();
    Instance_Base* right = m_right.GetMovie<Instance_Base>();
    if (direction == kLeft || direction == kRight) {
        if (left) left->SetVisible(direction == kLeft);
        if (right) right->SetVisible(direction == kRight);
    }
    m_direction = direction;
}

void Butterfly::UpdateStep() {
    if (!m_path || m_segmentCount == 0) {
        m_step = 0;
        return;
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_path->Evaluate(m_segment, 0, x0, y0);
    m_path->Evaluate(m_segment, 1, x1, y1);
    const float length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // The step uses the straight distance between the segment's ends, not the curve's length. A
    // distance of 100 gives 0.1 times the frame seconds and 400 gives 0.2, so four times the
    // distance doubles the step. It stays fixed until the next segment.
    m_step = std::sqrt(length) / 100 * BoardFrameSeconds();
}

void Butterfly::Fly() {
    if (!m_path || m_segmentCount == 0) return;
    m_t += m_step;
    if (m_t >= 1) {
        if (++m_segment == m_segmentCount) m_segment = 0;
        // Any overshoot past 1 is dropped, so each segment begins exactly at its start point.
        m_t = 0;
        UpdateStep();
    }
    float x = 0, y = 0;
    m_path->Evaluate(m_segment, m_t, x, y);
    const float w = GetWidth(true), h = GetHeight(true);
    // This is still the centre from the previous position, so comparing it with x gives the
    // direction of travel. Equal values keep the current facing.
    const float centre = GetLocalX() + w / 2;
    if (x > centre) SetDirection(kRight);
    if (x < centre) SetDirection(kLeft);
    SetPosition(x - w / 2, y - h / 2);
}
