#pragma once
// The script manager as scripts see it: the global "LuaMgr", a table of
// class "LuaMgr2" without methods. Kept as a member of LuaMgr2 rather than a
// base so that the service's singleton base is constructed first.
#include "engine/core/script/LuaBaseSubclass.h"

namespace TolvEngine {

class LuaMgr2Object : public LuaSubclass {
    TOLV_DECLARE_LUA_CLASS(LuaMgr2Object)
};

} // namespace TolvEngine
