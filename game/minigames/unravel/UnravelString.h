#pragma once
// One strand of the unravel board (a vine or a necklace): it can be taken
// away while at most one of the strands lying over it is still there.
// Frames: 0 normal, 1 under the mouse, 2 held down after a refused click.
#include "engine/scene/instances/Instance_Movie.h"

#include <vector>

class UnravelBoard;

class UnravelString : public TolvEngine::Instance_Movie {
    TOLV_DECLARE_RCLASS(UnravelString)
    TOLV_DECLARE_LUA_CLASS(UnravelString)

public:
    static constexpr int32_t kFrameNormal = 0;
    static constexpr int32_t kFrameHovered = 1;
    static constexpr int32_t kFrameRefused = 2;

    bool CanBeRemoved() const;
    // Hidden and out of reach of the mouse; silent while the board loads.
    void Remove();
    // Shadow pictures ("..._s.png", "..._s<digit>.png") never take the mouse;
    // the rest take it where they are opaque.
    void SetHitTests();
    // A frame change re-applies the hit tests (the frame may bring new pictures).
    void ShowFrame(int32_t frame);

    UnravelBoard* m_board = nullptr;
    bool m_present = true;
    std::vector<UnravelString*> m_crossers;
    float m_fadeTimer = -1.0f;
};
