/*
 * Builds the "LuaMgr2" class spec on first use and returns that same instance afterwards.
 */
#include "engine/core/script/LuaMgr2Object.h"

namespace TolvEngine {

const LuaClassSpec& LuaMgr2Object::GetLuaClassSpec() {
    static const LuaClassSpec desc{"LuaMgr2", {}, {}, nullptr};
    return desc;
}

} // namespace TolvEngine
