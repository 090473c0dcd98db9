/*
 * Lets the mouse through for stale and non-instance handles, otherwise asks the target's own flag.
 */
#include "engine/scene/IInstanceEventHandler.h"

namespace TolvEngine {

bool IInstanceEventHandler::IsEatingMouse(InstanceHandle handle) {
    const IHandleTarget* target = handle.GetTarget();
    return target && target->GetEatingMouseFlag();
}

} // namespace TolvEngine
