// Script methods of the class "Instance_Text". Each resolves self first and
// does nothing when the object is gone or an argument is missing.
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/InstanceLuaArgs.h"

namespace TolvEngine {

namespace {

using Self = lua::Self<Instance_Text>;

int SetColor(lua_State* L) {
    Self self(L);
    int r = 0, g = 0, b = 0;
    if (self && lua::GetInt(L, r, 2) + lua::GetInt(L, g, 3) + lua::GetInt(L, b, 4) == 3)
        self->SetColorWord(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    return 0;
}

int SetFont(lua_State* L) {
    Self self(L);
    WString face;
    int size = 0;
    bool bold = false, italic = false;
    if (self && lua::GetWString(L, face, 2) + lua::GetInt(L, size, 3) + lua::GetBool(L, bold, 4) +
                        lua::GetBool(L, italic, 5) == 4)
        self->SetFont(face, size, bold, italic);
    return 0;
}

int SetText(lua_State* L) {
    Self self(L);
    WString text;
    if (self && lua::GetWString(L, text, 2)) self->SetText(text);
    return 0;
}

int GetText(lua_State* L) {
    Self self(L);
    if (!self) return 0;
    // The system code page of this build is UTF-8.
    lua_pushstring(L, WideToUtf8(self->GetDisplayText()).c_str());
    return 1;
}

int SetQuadDropShadow(lua_State* L) {
    Self self(L);
    float offset = 0;
    uint32_t color = 0;
    if (!self || lua::GetFloat(L, offset, 2) + lua::GetUInt(L, color, 3) != 2) return 0;
    self->SetQuadDropShadow(offset != 0);
    self->SetDropShadow(offset, offset, color);
    return 0;
}

template <bool height>
int GetTextRenderSize(lua_State* L) {
    Self self(L);
    if (!self) return 0;
    const TextSize size = self->GetRenderSize();
    lua_pushnumber(L, height ? size.height : size.width);
    return 1;
}

// Outside the class: unqualified names here are the script functions, not the members.
void AddMethods(std::vector<LuaMethod>& m) {
    m.insert(m.end(), {
        {"SetColor", SetColor},
        {"SetFont", SetFont},
        {"SetText", SetText},
        {"GetText", GetText},
        {"SetQuadDropShadow", SetQuadDropShadow},
        {"GetTextRenderWidth", GetTextRenderSize<false>},
        {"GetTextRenderHeight", GetTextRenderSize<true>},
    });
}

} // namespace

void Instance_Text::RegisterLuaMethods(std::vector<LuaMethod>& m) { AddMethods(m); }

} // namespace TolvEngine
