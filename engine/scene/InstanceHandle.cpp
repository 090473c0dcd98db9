/*
 * Resolves each handle through GetTarget before use, so a stale one gives no cast and no child.
 */
#include "engine/scene/InstanceHandle.h"

namespace TolvEngine {

// On a mismatch destination keeps its old value; As starts from an empty handle, so it returns
// empty.
void InstanceHandle::CastToType(const InstanceHandle& source, int32_t type, InstanceHandle& destination) {
    const IHandleTarget* target = source.GetTarget();
    if (target && target->GetInstanceType() == type) destination = source;
}

InstanceHandle InstanceHandle::GetChildByName(const char16_t* path) const {
    IHandleTarget* target = GetTarget();
    if (!target || !path || target->GetInstanceType() != kInstanceMovie) return InstanceHandle();
    return target->FindChildByName(path);
}

} // namespace TolvEngine
