/*
 * Tracks running curve effects in two places, a handle table for lookup and a vector for
 * ownership, which Add and Remove keep in step.
 */
#include "engine/scene/effects/EffectsManager.h"

#include "engine/scene/effects/CurveEffect.h"

#include <utility>

namespace TolvEngine {

EffectsManager::EffectsManager() = default;

// Defined here because destroying the owned effects needs the complete CurveEffect type.
EffectsManager::~EffectsManager() = default;

InstanceHandle EffectsManager::Add(std::unique_ptr<CurveEffect> effect) {
    if (!effect) return InstanceHandle();
    effect->handle = m_table.Add(effect.get(), kHandleKindCurveEffect);
    m_running.push_back(std::move(effect));
    return m_running.back()->handle;
}

CurveEffect* EffectsManager::Resolve(const InstanceHandle& handle) const {
    if (handle.GetTable() != &m_table) return nullptr;
    return static_cast<CurveEffect*>(handle.GetObject(kHandleKindCurveEffect));
}

void EffectsManager::Remove(CurveEffect* effect) {
    if (!effect) return;
    // The handle goes first: it is stored inside the effect, which the erase below destroys.
    m_table.Remove(effect->handle);
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->get() != effect) continue;
        m_running.erase(it); // deletes it
        return;
    }
}

} // namespace TolvEngine
