// Script methods of the class "Instance_Effect" (it inherits those of
// "Instance_Base"). Self first; nothing happens when anything is missing.
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/InstanceLuaArgs.h"

namespace TolvEngine {

namespace {

using Self = lua::Self<Instance_Effect>;

using lua::BoolGetter;
using lua::FloatGetter;
using lua::FloatSetter;
using lua::PairSetter;

int SelectAutoEmitParticle(lua_State* L) {
    Self self(L);
    WString name;
    // Self is argument 1, so the name is argument 2. A bad self or name gives the script no result
    // at all; false is kept for a family that cannot be selected.
    if (!self || !lua::GetWString(L, name, 2)) return 0;
    return lua::PushBool(L, self->SelectAutoEmitParticle(name));
}

int SetSelectedParticlePosition(lua_State* L) {
    Self self(L);
    float x = 0, y = 0;
    bool parentSpace = false;
    // Each getter adds 1 for an argument that fits, so 3 means that all are there. The flag has no
    // default for scripts: leaving it out makes the whole call do nothing.
    if (self && lua::GetFloat(L, x, 2) + lua::GetFloat(L, y, 3) + lua::GetBool(L, parentSpace, 4) == 3)
        self->SetSelectedParticlePosition(x, y, parentSpace);
    return 0;
}

int SetParticleColor(lua_State* L) {
    Self self(L);
    WString name;
    uint32_t color = 0;
    // Both the name and the colour must fit, hence the sum of 2; 0x00FF00 makes the family pure
    // green.
    if (self && lua::GetWString(L, name, 2) + lua::GetUInt(L, color, 3) == 2) self->SetParticleColor(name, color);
    return 0;
}

void AddMethods(std::vector<LuaMethod>& m) {
    using E = Instance_Effect;
    // The wrapper templates check self and the arguments, so their lambdas only forward. The
    // functions written out above take a string or a mix of types, which none of these wrappers
    // covers. Entries are appended, so methods already in the vector stay.
    m.insert(m.end(), {
        {"SetTargetPosition", PairSetter<[](E& e, float x, float y) { e.SetTargetPosition(x, y); }>},
        {"SetTargetX", FloatSetter<[](E& e, float x) { e.SetTargetX(x); }>},
        {"SetTargetY", FloatSetter<[](E& e, float y) { e.SetTargetY(y); }>},
        {"GetTargetX", FloatGetter<[](E& e) { return e.GetTargetX(); }>},
        {"GetTargetY", FloatGetter<[](E& e) { return e.GetTargetY(); }>},
        {"SelectRootParticle", BoolGetter<[](E& e) { return e.SelectRootParticle(); }>},
        {"SelectAutoEmitParticle", SelectAutoEmitParticle},
        {"SetSelectedParticlePosition", SetSelectedParticlePosition},
        {"SetSelectedParticleVelocity",
         PairSetter<[](E& e, float vx, float vy) { e.SetSelectedParticleVelocity(vx, vy); }>},
        {"GetLiveParticleCount", FloatGetter<[](E& e) { return e.GetLiveParticleCount(); }>},
        {"SetParticleColor", SetParticleColor},
    });
}

} // namespace

void Instance_Effect::RegisterLuaMethods(std::vector<LuaMethod>& m) { AddMethods(m); }

} // namespace TolvEngine
