// Script methods of the class "Instance_Base". Each resolves self first and
// does nothing when the object is gone or an argument is missing.
#include "engine/scene/instances/InstanceLuaArgs.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Base.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <cmath>

namespace TolvEngine {

namespace lua {

// Bridges script calls to instance members: a binding reads its arguments from stack index 2
// upward, calls the member and returns how many results it left on the stack, 0 meaning no value.
// The argument readers answer 1 or 0 and fill an output parameter, so a binding can test one alone
// or add several up and compare the sum with the expected count. Canvas bindings share a helper
// that yields null without a self, which lets one check cover both objects. The table near the end
// ties script names to these functions and to lambda wrappers.
int GetUInt(lua_State* L, uint32_t& out, int index) {
    // Lua also accepts strings that convert to a number here. On failure the output keeps the
    // caller's value.
    if (!lua_isnumber(L, index)) return 0;
    // Colours arrive as numbers above 2^31: go through the double.
    const lua_Number n = lua_tonumber(L, index);
    // Negative words wrap as their 32-bit pattern; out-of-range values clamp.
    if (std::isnan(n)) out = 0;
    else if (n >= 4294967295.0) out = 0xFFFFFFFFu;
    else if (n <= -2147483648.0) out = 0x80000000u;
    else out = uint32_t(int64_t(n));
    return 1;
}

// Writes the output only when the cast succeeds, so a caller's null stays null for a value that is
// not an instance.
int GetInstance(lua_State* L, Instance_Base*& out, int index) {
    auto* instance = CastObject<Instance_Base>(ObjectAt(L, index));
    if (!instance) return 0;
    out = instance;
    return 1;
}

// Returns the number of values pushed, so a binding can return it directly. A null instance pushes
// nothing, and the script then receives no value.
int PushInstance(lua_State* L, Instance_Base* instance, const char* luaClass) {
    if (!instance) return 0;
    // The script object is set up for the given class before its table is requested; when no table
    // can be pushed, the result count is 0.
    instance->PushToLua(luaClass);
    if (!instance->PushTable()) return 0;
    (void)L;
    return 1;
}

// Resolves the handle first; one that yields no instance ends up in the null case of the overload
// above.
int PushInstance(lua_State* L, const InstanceHandle& handle, const char* luaClass) {
    return PushInstance(L, handle.GetMovie<Instance_Base>(), luaClass);
}

} // namespace lua

namespace {

using Self = lua::Self<Instance_Base>;

int PushFloat(lua_State* L, float value) {
    lua_pushnumber(L, value);
    return 1;
}

using lua::BoolSetter;
using lua::FloatGetter;
using lua::FloatSetter;
using lua::PairSetter;

// Hands over the whole flag word, unlike the mask toggles in the table, which go through setters
// for a single aspect.
int SetMaterial(lua_State* L) {
    Self self(L);
    uint32_t flags = 0;
    if (self && lua::GetUInt(L, flags, 2)) self->SetMaterial(flags);
    return 0;
}

// The call is virtual and the base version ignores the colour, so the effect depends on the kind
// of instance. Unlike the console command, no type check is made here.
int SetColor(lua_State* L) {
    Self self(L);
    uint32_t color = 0;
    if (self && lua::GetUInt(L, color, 2)) self->SetColor(color);
    return 0;
}

// Reports the instance's own flag only; a hidden ancestor does not change the answer.
int GetVisible(lua_State* L) {
    Self self(L);
    return self ? lua::PushBool(L, self->IsVisible()) : 0;
}

// GlobalToLocalX/Y and LocalToGlobalX/Y: one coordinate, the other taken as 0.
template <bool toLocal, bool yAxis>
int ConvertAxis(lua_State* L) {
    Self self(L);
    float v = 0;
    if (!self || !lua::GetFloat(L, v, 2)) return 0;
    // With rotation in the chain, the converted x also depends on y, so converting x and y in two
    // separate calls is not the same as converting the full point.
    Point2 p = yAxis ? Point2{0, v} : Point2{v, 0};
    if (toLocal) {
        // A matrix that cannot be inverted gives the script no value rather than a wrong
        // coordinate. The same point serves as input and output.
        if (!self->GlobalToLocalPoint(p, p)) return 0;
    } else {
        self->LocalToGlobalPoint(p, p);
    }
    return PushFloat(L, yAxis ? p.y : p.x);
}

// --- Canvas ----------------------------------------------------------------

IInstanceCanvas* CanvasOf(Self& self) { return self ? self->GetCanvas(true) : nullptr; }

// As in the other canvas bindings, the canvas is requested with the create flag set, so even a
// call that only queries or clears asks for one.
int CanvasClear(lua_State* L) {
    Self self(L);
    if (IInstanceCanvas* c = CanvasOf(self)) c->Clear();
    return 0;
}
// Without a canvas the script gets no value, which differs from receiving false.
int CanvasIsClear(lua_State* L) {
    Self self(L);
    IInstanceCanvas* c = CanvasOf(self);
    return c ? lua::PushBool(L, c->IsClear()) : 0;
}
// The canvas is requested before the argument is checked, so a call with a missing flag still asks
// for its creation.
int CanvasSetClearOnRender(lua_State* L) {
    Self self(L);
    bool on = false;
    IInstanceCanvas* c = CanvasOf(self);
    if (c && lua::GetBool(L, on, 2)) c->SetClearOnRender(on);
    return 0;
}
int CanvasGetClearOnRender(lua_State* L) {
    Self self(L);
    IInstanceCanvas* c = CanvasOf(self);
    return c ? lua::PushBool(L, c->GetClearOnRender()) : 0;
}
int CanvasSetVisible(lua_State* L) {
    Self self(L);
    bool on = false;
    IInstanceCanvas* c = CanvasOf(self);
    if (c && lua::GetBool(L, on, 2)) c->SetVisible(on);
    return 0;
}
int CanvasGetVisible(lua_State* L) {
    Self self(L);
    IInstanceCanvas* c = CanvasOf(self);
    return c ? lua::PushBool(L, c->IsVisible()) : 0;
}
// Expects x1, y1, x2, y2 at indices 2 to 5 and the colour at 6.
int CanvasDrawLine(lua_State* L) {
    Self self(L);
    float v[4];
    uint32_t color = 0;
    IInstanceCanvas* c = CanvasOf(self);
    if (!c) return 0;
    int n = 0;
    for (int i = 0; i < 4; ++i) n += lua::GetFloat(L, v[i], 2 + i);
    // Four floats plus one colour make 5. The array starts uninitialised, so its elements may be
    // used only once this sum proves that each was filled.
    if (n + lua::GetUInt(L, color, 6) == 5) c->DrawLine(v[0], v[1], v[2], v[3], color);
    return 0;
}
// One body serves the outline and the filled variant; the table below picks the flag by template
// argument.
template <bool filled>
int CanvasDrawTriangle(lua_State* L) {
    Self self(L);
    float v[6];
    uint32_t color = 0;
    IInstanceCanvas* c = CanvasOf(self);
    if (!c) return 0;
    int n = 0;
    for (int i = 0; i < 6; ++i) n += lua::GetFloat(L, v[i], 2 + i);
    // Six coordinates at indices 2 to 7 plus the colour at 8 make 7; one bad argument means
    // nothing is drawn.
    if (n + lua::GetUInt(L, color, 8) == 7) c->DrawTriangle(v[0], v[1], v[2], v[3], v[4], v[5], color, filled);
    return 0;
}
template <bool filled>
int CanvasDrawRect(lua_State* L) {
    Self self(L);
    float v[4];
    uint32_t color = 0;
    IInstanceCanvas* c = CanvasOf(self);
    if (!c) return 0;
    int n = 0;
    for (int i = 0; i < 4; ++i) n += lua::GetFloat(L, v[i], 2 + i);
    // The same count as for a line: four floats and a colour, 5 in total.
    if (n + lua::GetUInt(L, color, 6) == 5) c->DrawRect(v[0], v[1], v[2], v[3], color, filled);
    return 0;
}
template <bool filled>
int CanvasDrawCircle(lua_State* L) {
    Self self(L);
    float x = 0, y = 0, r = 0;
    uint32_t color = 0;
    int segments = 0;
    IInstanceCanvas* c = CanvasOf(self);
    if (!c) return 0;
    // The operands of this sum may be evaluated in any order, which does no harm because each
    // reads a fixed index into its own variable.
    const int n = lua::GetFloat(L, x, 2) + lua::GetFloat(L, y, 3) + lua::GetFloat(L, r, 4) +
                  lua::GetUInt(L, color, 5) + lua::GetInt(L, segments, 6);
    // Fewer than three segments cannot enclose an area, so such a call draws nothing even when all
    // five arguments are present.
    if (n == 5 && segments >= 3) c->DrawCircle(x, y, r, color, segments, filled);
    return 0;
}
int CanvasDrawTextLine(lua_State* L) {
    Self self(L);
    float x = 0, y = 0, size = 0;
    uint32_t color = 0;
    WString text;
    IInstanceCanvas* c = CanvasOf(self);
    if (!c) return 0;
    const int n = lua::GetFloat(L, x, 2) + lua::GetFloat(L, y, 3) + lua::GetFloat(L, size, 4) +
                  lua::GetUInt(L, color, 5) + lua::GetWString(L, text, 6);
    // The text counts as an argument like the numbers, so leaving it out suppresses the call.
    if (n == 5) c->DrawTextLine(x, y, size, color, text);
    return 0;
}
int CanvasSetRenderPass(lua_State* L) {
    Self self(L);
    int pass = 0;
    IInstanceCanvas* c = CanvasOf(self);
    if (c && lua::GetInt(L, pass, 2)) c->SetRenderPass(pass);
    return 0;
}

// --- Order, masks, parent --------------------------------------------------

int MoveToFront(lua_State* L) {
    Self self(L);
    if (self) self->MoveToFront();
    return 0;
}
int MoveToBack(lua_State* L) {
    Self self(L);
    if (self) self->MoveToBack();
    return 0;
}
int MoveInFrontOf(lua_State* L) {
    Self self(L);
    Instance_Base* other = nullptr;
    // The other instance is read only after self has resolved, and its handle is passed on instead
    // of the pointer.
    if (self && lua::GetInstance(L, other, 2)) self->MoveInFrontOf(other->GetHandle());
    return 0;
}
// Bookmarks are kept through the registry, keyed by handle, so the call also needs a live
// registry.
int SetIsBookmarked(lua_State* L) {
    Self self(L);
    bool on = false;
    InstanceRegistry* r = InstanceRegistry::GetInstance();
    if (self && r && lua::GetBool(L, on, 2)) r->SetBookmarked(self->GetHandle(), on);
    return 0;
}
int SetDropShadow(lua_State* L) {
    Self self(L);
    float x = 0, y = 0;
    uint32_t color = 0;
    // All three values are required: with an offset but no colour the sum is 2, and the old shadow
    // stays.
    if (self && lua::GetFloat(L, x, 2) + lua::GetFloat(L, y, 3) + lua::GetUInt(L, color, 4) == 3)
        self->SetDropShadow(x, y, color);
    return 0;
}
// An instance without a parent returns no value, through the null case of PushInstance.
int GetParent(lua_State* L) {
    Self self(L);
    return self ? lua::PushInstance(L, self->GetParent()) : 0;
}
int GetInstanceInfo(lua_State* L) {
    Self self(L);
    if (!self) return 0;
    // The table is created with room for two named fields. After each push the value lies on top
    // and the table at -2; lua_setfield pops the value, leaving the table on top as the single
    // result.
    lua_createtable(L, 0, 2);
    // lua_pushstring makes its own copy, so the temporary UTF-8 string may end with this
    // statement.
    lua_pushstring(L, WideToUtf8(self->GetName()).c_str());
    lua_setfield(L, -2, "s_name");
    lua_pushstring(L, WideToUtf8(self->GetDefinitionName()).c_str());
    lua_setfield(L, -2, "s_definition");
    return 1;
}
int GetMousePosition(lua_State* L) {
    Self self(L);
    if (!self) return 0;
    // The position is in the instance's local space. It is read once, so x and y belong to the
    // same sample.
    const Point2 p = self->GetLocalMousePosition();
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, p.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, p.y);
    lua_setfield(L, -2, "y");
    return 1;
}
int GetType(lua_State* L) {
    Self self(L);
    if (!self) return 0;
    lua_pushnumber(L, self->GetType());
    return 1;
}

// Outside the class: unqualified names here are the script functions, not the members.
void AddMethods(std::vector<LuaMethod>& m) {
    using I = Instance_Base;
    // Appends, so entries already in the list stay. GetWidth and GetHeight ask for the global
    // size, whereas GetX and GetY return the local position, so the two do not share a space once
    // an ancestor is scaled. SetRotation takes radians, and SetRegistrationPoint sets the pivot. A
    // new binding needs an entry here to be callable from script.
    m.insert(m.end(), {
        {"SetMaterial", SetMaterial},
        {"SetInputEnabled", BoolSetter<[](I& i, bool v) { i.SetInputEnabled(v); }>},
        {"SetOpacity", FloatSetter<[](I& i, float v) { i.SetOpacity(v); }>},
        {"GetOpacity", FloatGetter<[](I& i) { return i.GetOpacityValue(); }>},
        {"SetColor", SetColor},
        {"SetPosition", PairSetter<[](I& i, float x, float y) { i.SetPosition(x, y); }>},
        {"SetX", FloatSetter<[](I& i, float v) { i.SetLocalX(v); }>},
        {"SetY", FloatSetter<[](I& i, float v) { i.SetLocalY(v); }>},
        {"GetX", FloatGetter<[](I& i) { return i.GetLocalX(); }>},
        {"GetY", FloatGetter<[](I& i) { return i.GetLocalY(); }>},
        {"GlobalToLocalX", ConvertAxis<true, false>},
        {"GlobalToLocalY", ConvertAxis<true, true>},
        {"LocalToGlobalX", ConvertAxis<false, false>},
        {"LocalToGlobalY", ConvertAxis<false, true>},
        {"GetWidth", FloatGetter<[](I& i) { return i.GetWidth(true); }>},
        {"GetHeight", FloatGetter<[](I& i) { return i.GetHeight(true); }>},
        {"GetVisible", GetVisible},
        {"SetVisible", BoolSetter<[](I& i, bool v) { i.SetVisible(v); }>},
        {"SetRegistrationPoint", PairSetter<[](I& i, float x, float y) { i.SetPivot(x, y); }>},
        {"SetRotation", FloatSetter<[](I& i, float v) { i.SetAngle(v); }>},
        {"GetRotation", FloatGetter<[](I& i) { return i.GetAngle(); }>},
        {"SetScale", PairSetter<[](I& i, float x, float y) { i.SetScaleXY(x, y); }>},
        {"SetScaleX", FloatSetter<[](I& i, float v) { i.SetLocalScaleX(v); }>},
        {"SetScaleY", FloatSetter<[](I& i, float v) { i.SetLocalScaleY(v); }>},
        {"GetScaleX", FloatGetter<[](I& i) { return i.ScaleX(); }>},
        {"GetScaleY", FloatGetter<[](I& i) { return i.ScaleY(); }>},
        {"CanvasClear", CanvasClear},
        {"CanvasIsClear", CanvasIsClear},
        {"CanvasSetClearOnRender", CanvasSetClearOnRender},
        {"CanvasGetClearOnRender", CanvasGetClearOnRender},
        {"CanvasSetVisible", CanvasSetVisible},
        {"CanvasGetVisible", CanvasGetVisible},
        {"CanvasDrawLine", CanvasDrawLine},
        {"CanvasDrawTriangle", CanvasDrawTriangle<false>},
        {"CanvasDrawTriangleFilled", CanvasDrawTriangle<true>},
        {"CanvasDrawRect", CanvasDrawRect<false>},
        {"CanvasDrawRectFilled", CanvasDrawRect<true>},
        {"CanvasDrawCircle", CanvasDrawCircle<false>},
        {"CanvasDrawCircleFilled", CanvasDrawCircle<true>},
        {"CanvasDrawTextLine", CanvasDrawTextLine},
        {"CanvasSetRenderPass", CanvasSetRenderPass},
        {"MoveToFront", MoveToFront},
        {"MoveToBack", MoveToBack},
        {"MoveToFront", MoveToFront},
        {"MoveInFrontOf", MoveInFrontOf},
        {"ToggleMaskBase", BoolSetter<[](I& i, bool v) { i.SetMaskBase(v); }>},
        {"ToggleMaskIn", BoolSetter<[](I& i, bool v) { i.SetMaskedIn(v); }>},
        {"ToggleMaskOut", BoolSetter<[](I& i, bool v) { i.SetMaskedOut(v); }>},
        {"ToggleMaskClear", BoolSetter<[](I& i, bool v) { i.SetMaskClear(v); }>},
        {"SetAllowFiltering", BoolSetter<[](I& i, bool v) { i.SetAllowFiltering(v); }>},
        {"SetIsBookmarked", SetIsBookmarked},
        {"SetDropShadow", SetDropShadow},
        {"GetParent", GetParent},
        {"GetInstanceInfo", GetInstanceInfo},
        {"GetMousePosition", GetMousePosition},
        {"GetType", GetType},
    });
}

} // namespace

// Being a member, this function would find the class's own SetMaterial or GetParent before the
// script functions of the same name, so it only forwards to the free function.
void Instance_Base::RegisterLuaMethods(std::vector<LuaMethod>& m) {
    AddMethods(m);
}


} // namespace TolvEngine
