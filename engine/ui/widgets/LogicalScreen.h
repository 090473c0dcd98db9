#pragma once
// The logical screen size of the start-up configuration, which widgets
// centre themselves in (1024 by 768 before the engine exists).
#include "engine/core/EngineManager.h"
#include "engine/render/RenderManager.h"

namespace TolvEngine {

inline float LogicalScreenWidth() {
    const EngineManager* engine = EngineManager::GetInstance();
    return engine ? float(engine->GetLogicalScreenWidth()) : float(kLogicalWidth);
}

inline float LogicalScreenHeight() {
    const EngineManager* engine = EngineManager::GetInstance();
    return engine ? float(engine->GetLogicalScreenHeight()) : float(kLogicalHeight);
}

} // namespace TolvEngine
