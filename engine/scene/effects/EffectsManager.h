#pragma once
// Owns the running curve-driven effects: a handle table through which movies
// reach the effects attached to them, a map of named effect records, and the
// paused flag that freezes every curve effect at once.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/scene/HandleTable.h"
#include "engine/scene/InstanceHandle.h"

#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

class CurveEffect;

// The kind of the manager's table entries (the other tables use 1, 3 and 4).
constexpr uint32_t kHandleKindCurveEffect = 2;

class EffectsManager : public Singleton<EffectsManager> {
public:
    EffectsManager();
    ~EffectsManager();
    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;

    // Takes a running effect into the table and gives it its handle, which
    // is returned. No part of the engine makes curve effects yet: this is
    // the door for whatever comes to build them.
    InstanceHandle Add(std::unique_ptr<CurveEffect> effect);
    // The running effect of a handle of this table, or null.
    CurveEffect* Resolve(const InstanceHandle& handle) const;
    // Drops the effect's handle and deletes it; effects the manager does not
    // own are left to their owner.
    void Remove(CurveEffect* effect);

    std::map<WString, std::unique_ptr<CurveEffect>>& GetNamedEffects() { return m_named; }
    bool IsPaused() const { return m_paused != 0; }
    void SetPaused(bool on) { m_paused = on; }
    size_t GetRunningCount() const { return m_running.size(); }

private:
    HandleTable m_table;
    // The table does not own: this does, until Remove.
    std::vector<std::unique_ptr<CurveEffect>> m_running;
    std::map<WString, std::unique_ptr<CurveEffect>> m_named;
    uint8_t m_paused = 0;
};

} // namespace TolvEngine
