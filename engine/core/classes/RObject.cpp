/*
 * Gives the root of the class tree its type test, its deletion and its own class record.
 */
#include "engine/core/classes/RObject.h"

#include "engine/core/classes/RClass.h"

namespace TolvEngine {

RClass* RObject::GetClass() const { return GetStaticClass(); }

bool RObject::IsKindOf(const RClass* c) const {
    const RClass* own = GetClass();
    return own && own->IsDerivedFrom(c);
}

// Requires an object made with new; the pointer is invalid afterwards.
void RObject::DeleteThis() { delete this; }

RClass* RObject::GetStaticClass() {
    // The root registers itself directly, because RegisterStaticClass passes flag 0.
    if (s_class) return s_class;
    s_class = static_cast<RClass*>(RClass::Create());
    // The root is the one record registered with flag 1.
    s_class->Register("RObject", nullptr, nullptr, 1);
    return s_class;
}

static RClass* const s_registerRObject = RObject::GetStaticClass();

} // namespace TolvEngine
