#pragma once
// The scene-tree node that runs one particle effect: it owns the running
// copy, advances it while its parent movie updates, draws it where it stands
// in the tree, can be paused or held back for a start delay, and tells its
// death handler when the last particle has died.
#include "engine/core/time/ITimerListener.h"
#include "engine/scene/instances/Instance_Base.h"
#include "engine/scene/particles/Particle.h"

#include <memory>

namespace TolvEngine {

class EffectDeathEventHandler;
class ParticleEffect;
class ParticleFamily;

class Instance_Effect : public Instance_Base, public ITimerListener {
    TOLV_DECLARE_RCLASS(Instance_Effect)
    TOLV_DECLARE_LUA_CLASS(Instance_Effect)

public:
    Instance_Effect();
    ~Instance_Effect() override;

    void Init(const WString& name) override;
    bool IsCullable() override { return false; }
    void ComputeLocalBounds(Point2 corners[4]) override;
    void Render(const Matrix3& parent, float parentOpacity) override;
    // Restarts the other's effect from its beginning instead of copying particles.
    void CopyFrom(const Instance_Base& source) override;

    // The movie's seams: the step (true once the effect has ended, after the
    // death handler was told), the running effect, the paused flag.
    bool UpdateEffect(float dt) override;
    void TakeRunningEffect(std::unique_ptr<ParticleEffect> effect) override;
    void SetEffectPaused(bool on) override { m_paused = on; }
    void DelayEffectStart(float seconds) override { DelayStart(seconds); }

    void OnTimer(InstanceHandle timer) override;

    // Makes the instance's own effect handle the running effect's owner.
    void BindRuntime();
    // True while the effect lives on; paused and waiting effects never end.
    bool Update(float dt);
    // Holds the effect back for the delay; delays the frame timers refuse start at once.
    void DelayStart(float seconds);

    void SetTargetPosition(float x, float y);
    void SetTargetX(float x);
    void SetTargetY(float y);
    float GetTargetX() const;
    float GetTargetY() const;
    uint32_t GetLiveParticleCount() const;

    bool SelectRootParticle();
    bool SelectAutoEmitParticle(const WString& familyName);
    // In parent space the instance's translation is taken off (not its rotation or scale).
    void SetSelectedParticlePosition(float x, float y, bool parentSpace);
    void SetSelectedParticleVelocity(float vx, float vy);
    // Tints the family through its action labelled "color"; colour is 0xRRGGBB.
    void SetParticleColor(const WString& familyName, uint32_t color);

    void SetDeathHandler(EffectDeathEventHandler* handler) { m_deathHandler = handler; }
    EffectDeathEventHandler* GetDeathHandler() const { return m_deathHandler; }
    ParticleEffect* GetRuntime() const { return m_runtime.get(); }
    bool IsPaused() const { return m_paused; }
    bool IsWaiting() const { return m_waiting; }
    // The pending start-delay timer (empty when none).
    const InstanceHandle& GetStartTimer() const { return m_startTimer; }

    static void RegisterLuaMethods(std::vector<LuaMethod>& methods);

private:
    bool SelectRootOf(const ParticleFamily* family);
    void CancelStartTimer();

    InstanceHandle m_startTimer;
    std::unique_ptr<ParticleEffect> m_runtime;
    ParticleRef m_selected;
    EffectDeathEventHandler* m_deathHandler = nullptr;
    bool m_paused = false;
    bool m_waiting = false;
};

} // namespace TolvEngine
