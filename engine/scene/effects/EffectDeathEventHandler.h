#pragma once
// Told when a particle-effect instance has no live particle left, just before
// its parent movie deletes it. Whoever creates an effect and wants to hear of
// its end sets itself on the instance; the instance does not own it.
namespace TolvEngine {

class Instance_Effect;

class EffectDeathEventHandler {
public:
    // The effect may be deleted from here (its parent removes it only once).
    virtual void OnEffectDeath(Instance_Effect* effect) = 0;

protected:
    ~EffectDeathEventHandler() = default;
};

} // namespace TolvEngine
