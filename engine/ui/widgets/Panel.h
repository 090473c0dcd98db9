#pragma once
// A container with positioning helpers: the base of the game's HUD panels,
// boards and popups.
#include "engine/ui/widgets/Container.h"

namespace TolvEngine {

class Panel : public Container {
    TOLV_DECLARE_RCLASS(Panel)
    TOLV_DECLARE_LUA_CLASS(Panel)

public:
    Panel() = default;

    void Init(const WString& name) override;

    virtual void SetPosition(float x, float y);
    // Centres a w by h box in the area from (x, y) to the right and bottom
    // edges of the screen; no rounding.
    virtual void CenterBoxInArea(float x, float y, float w, float h);
    // The same with the panel's own global size.
    virtual void CenterInArea(float x, float y);
    virtual void CenterOnScreen();
};

} // namespace TolvEngine
