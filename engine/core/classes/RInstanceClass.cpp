/*
 * Implements the RClass variant for instance classes: a checked cast, a factory and its own
 * registration at start-up as a child of RClass.
 */
#include "engine/core/classes/RInstanceClass.h"

namespace TolvEngine {

RClass* RInstanceClass::GetClass() const { return GetStaticClass(); }

RInstanceClass* RInstanceClass::Cast(RClass* record) {
    // The kind is tested before the static_cast, which checks nothing itself.
    return record && record->IsKindOf(GetStaticClass()) ? static_cast<RInstanceClass*>(record) : nullptr;
}

RObject* RInstanceClass::Create() { return new RInstanceClass(); }

RClass* RInstanceClass::GetStaticClass() {
    return RegisterStaticClass(s_class, "RInstanceClass", &RClass::GetStaticClass, &RInstanceClass::Create);
}

static RClass* const s_registerRInstanceClass = RInstanceClass::GetStaticClass();

} // namespace TolvEngine
