#include "engine/core/script/LuaMgr2Object.h"

namespace TolvEngine {

const LuaClassSpec& LuaMgr2Object::GetLuaClassSpec() {
    static const LuaClassSpec spec{"LuaMgr2", {}, {}, nullptr};
    return spec;
}

} // namespace TolvEngine
