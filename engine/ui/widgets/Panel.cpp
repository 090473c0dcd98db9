/*
 * Centres a box by working out its position from the logical screen size: CenterOnScreen starts
 * the area at (0, 0), CenterInArea adds the panel's size, and CenterBoxInArea computes the result
 * for SetPosition.
 */
#include "engine/ui/widgets/Panel.h"

#include "engine/ui/widgets/LogicalScreen.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Panel, "Panel", Container, &CreateNew<Panel>, u"Panel")

const LuaClassSpec& Panel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Panel", {&Container::GetLuaClassName}, {}, &LuaClass<Panel>::ConstructFromLua};
    return desc;
}

void Panel::Init(const WString& name) {
    Container::Init(name);
    SetEventHandler(this);
}

void Panel::SetPosition(float x, float y) { Instance_Base::SetPosition(x, y); }

void Panel::CenterBoxInArea(float x, float y, float w, float h) {
    const float screenW = LogicalScreenWidth(), screenH = LogicalScreenHeight();
    // On a screen 1024 wide, x 200 and w 400 give 200 + 412 - 200 = 412.
    SetPosition(x + (screenW - x) * 0.5f - w * 0.5f, y + (screenH - y) * 0.5f - h * 0.5f);
}

void Panel::CenterInArea(float x, float y) { CenterBoxInArea(x, y, GetWidth(true), GetHeight(true)); }

void Panel::CenterOnScreen() { CenterInArea(0, 0); }

} // namespace TolvEngine
