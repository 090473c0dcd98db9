/*
 * Turns a clicked piece to its next orientation frame and reports the turn to its board, which
 * stores it. Clicks count only for button 0 while a board is set and playing, so the pieces stay
 * fixed once the board is solved.
 */
#include "game/minigames/pipes/Pipe.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/pipes/PipesBoard.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(Pipe, "Pipe", Container, &CreateNew<Pipe>, u"Pipe")

const LuaClassSpec& Pipe::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Pipe", {&Container::GetLuaClassName}, {}, &LuaClass<Pipe>::ConstructFromLua};
    return desc;
}

uint32_t Pipe::NextRotationFrame(uint32_t frame) {
    switch (frame) {
    case 1: return 2;
    case 2: return 1;
    case 6: return 3;
    case 10: return 7;
    case 14: return 11;
    case 15: return 15;
    // The cycle ends 2, 6, 10 and 14 have cases of their own, so adding one stays inside a cycle:
    // 4 gives 5, while 0 or 16 gives 0.
    default: return frame >= 3 && frame <= 13 ? frame + 1 : 0;
    }
}

void Pipe::OnMouseDown(InstanceHandle, int32_t button) {
    if (button != 0 || !m_board || m_board->GetPlayState() != PipesBoard::kPlaying) return;
    const uint32_t frame = NextRotationFrame(uint32_t(GetCurrentFrame()));
    SetFrame(int32_t(frame));
    m_board->OnPieceTurned(*this, frame);
}
