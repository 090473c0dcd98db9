#include "game/scenes/popups/FakeEmpty.h"

#include "engine/core/classes/RInstanceClass.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(FakeEmpty, "FakeEmpty", PopupPanel, &CreateNew<FakeEmpty>, u"FakeEmpty")

const LuaClassSpec& FakeEmpty::GetLuaClassSpec() {
    static const LuaClassSpec desc{"FakeEmpty", {&PopupPanel::GetLuaClassName}, {},
                                   &LuaClass<FakeEmpty>::ConstructFromLua};
    return desc;
}

// Its saved form, the popup's POPUP_PANEL element with the panel's name and
// flags, is written by the popup; the panel has no values of its own.
void FakeEmpty::OnLoad(InstanceHandle handle) {
    PopupPanel::OnLoad(handle);
    if (IsOwnLoad(handle)) SetPosition(kPlaceX, kPlaceY);
}
