/*
 * Fetches the Lua state for class registration, null without a LuaMgr2 instance.
 */
#include "engine/core/script/LuaClass.h"

#include "engine/core/lua/LuaMgr2.h"

namespace TolvEngine {

lua_State* GetEngineLuaState() {
    LuaMgr2* mgr = LuaMgr2::GetInstance();
    return mgr ? mgr->GetState() : nullptr;
}

} // namespace TolvEngine
