/*
 * Most of the work goes to one owned running effect, m_runtime; while it is null, the target
 * setters do nothing and the getters give zero. Each step enters through UpdateEffect, which asks
 * Update whether the effect still lives and tells the death handler when it does not. Render draws
 * the same object between the two passes of the instance's canvas. The pause flag and the start
 * timer both work by holding Update back. A particle must be selected before the position and
 * velocity setters have an effect, and a new runtime drops the selection.
 */
#include "engine/scene/effects/Instance_Effect.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/effects/EffectDeathEventHandler.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleFamily.h"
#include "engine/scene/particles/RPfxActions.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Instance_Effect, "Instance_Effect", Instance_Base, &CreateNew<Instance_Effect>, u"Effect")

const LuaClassSpec& Instance_Effect::GetLuaClassSpec() {
    // Built on the first call and kept from then on, so the method table is filled just once.
    static const LuaClassSpec desc = [] {
        LuaClassSpec s{"Instance_Effect", {&Instance_Base::GetLuaClassName}, {},
                       &LuaClass<Instance_Effect>::ConstructFromLua};
        RegisterLuaMethods(s.methods);
        return s;
    }();
    return desc;
}

namespace {

// The mask flags of the instance's material that its particles draw with.
constexpr uint32_t kMaskBits = eMaterialMaskedIn | eMaterialMaskClear | eMaterialMaskedOut;
// Far enough out that every bounds test includes the effect.
constexpr float kFar = 1000000.0f;

// Runs right before each canvas pass, so that the canvas starts with no batch set on the batcher.
// Without a render manager or batcher there is nothing to do.
void FlushBatch() {
    RenderManager* manager = RenderManager::GetInstance();
    if (manager && manager->GetBatcher()) manager->GetBatcher()->SetBatch(nullptr);
}

} // namespace

Instance_Effect::Instance_Effect() { m_type = kInstanceEffect; }

Instance_Effect::~Instance_Effect() {
    // The timer was added with this object as its listener, so it has to be cancelled before the
    // object is gone.
    CancelStartTimer();
    m_runtime.reset();
}

void Instance_Effect::Init(const WString& name) {
    Instance_Base::Init(name);
    m_type = kInstanceEffect;
}

void Instance_Effect::ComputeLocalBounds(Point2 c[4]) {
    c[0] = {kFar, kFar};
    c[1] = {kFar, -kFar};
    c[2] = {-kFar, kFar};
    c[3] = {-kFar, -kFar};
}

// Opacity multiplies down the tree: 0.5 here under a parent opacity of 0.5 draws at 0.25. Pausing
// and waiting are not asked about, so a held effect is still drawn as it stands. Without a running
// effect the canvas is skipped too.
void Instance_Effect::Render(const Matrix3& parent, float parentOpacity) {
    if (!m_visible || !m_runtime) return;
    Matrix3 world;
    Matrix3::Multiply(parent, GetLocalMatrix(), world);
    const float opacity = m_opacity * parentOpacity;
    IInstanceCanvas* canvas = m_canvas.get();
    if (canvas && canvas->IsVisible() && canvas->HasContentInPass(0)) {
        FlushBatch();
        canvas->Render(0, world);
    }
    m_runtime->Render(world, opacity, m_material & kMaskBits);
    if (canvas && canvas->IsVisible() && canvas->HasContentInPass(1)) {
        FlushBatch();
        canvas->Render(1, world);
    }
}

// The pause flag, start delay and death handler stay this instance's own. A source of another
// class, or one without a running effect, leaves this instance without one.
void Instance_Effect::CopyFrom(const Instance_Base& source) {
    Instance_Base::CopyFrom(source);
    const auto* other = dynamic_cast<const Instance_Effect*>(&source);
    m_selected = {};
    if (other && other->m_runtime) {
        m_runtime = other->m_runtime->Clone();
        BindRuntime();
    } else {
        m_runtime.reset();
    }
}

// The pause and delay tests come first in Update, so an instance without a runtime counts as ended
// at its first step that is not held. The death handler is a borrowed pointer: its owner must
// reset it before the handler goes away.
bool Instance_Effect::UpdateEffect(float dt) {
    if (Update(dt)) return false;
    if (m_deathHandler) m_deathHandler->OnEffectDeath(this);
    return true;
}

void Instance_Effect::TakeRunningEffect(std::unique_ptr<ParticleEffect> effect) {
    m_runtime = std::move(effect);
    m_selected = {};
    BindRuntime();
}

void Instance_Effect::BindRuntime() {
    if (m_runtime) m_runtime->SetOwner(m_handle.AsEffect());
}

bool Instance_Effect::Update(float dt) {
    if (m_paused || m_waiting) return true;
    if (!m_runtime) return false;
    return m_runtime->Update(dt);
}

// A new delay replaces the pending one: DelayStart(2) followed one second later by DelayStart(3)
// starts the effect four seconds after the first call.
void Instance_Effect::DelayStart(float seconds) {
    CancelStartTimer();
    m_waiting = false;
    FrameTimers* timers = FrameTimers::GetInstance();
    if (!timers) return;
    m_startTimer = timers->AddTimer(this, seconds);
    m_waiting = m_startTimer.IsValid();
}

void Instance_Effect::OnTimer(InstanceHandle timer) {
    // Only the current timer may end the wait, not one that was replaced; the empty test turns
    // calls away while no delay is pending.
    if (!(timer == m_startTimer) || m_startTimer.IsEmpty()) return;
    m_waiting = false;
    // Frame timers repeat until cancelled; the start delay fires once.
    CancelStartTimer();
}

void Instance_Effect::CancelStartTimer() {
    if (m_startTimer.IsEmpty()) return;
    if (FrameTimers* timers = FrameTimers::GetInstance()) timers->CancelTimer(m_startTimer);
    // Emptied even when the timer service is already gone, so a later cancel returns at once.
    m_startTimer = InstanceHandle();
}

// --- Target and particles --------------------------------------------------

void Instance_Effect::SetTargetPosition(float x, float y) {
    if (m_runtime) m_runtime->SetTarget(x, y);
}
void Instance_Effect::SetTargetX(float x) {
    if (m_runtime) m_runtime->SetTarget(x, m_runtime->GetTargetY());
}
void Instance_Effect::SetTargetY(float y) {
    if (m_runtime) m_runtime->SetTarget(m_runtime->GetTargetX(), y);
}
float Instance_Effect::GetTargetX() const { return m_runtime ? m_runtime->GetTargetX() : 0.0f; }
float Instance_Effect::GetTargetY() const { return m_runtime ? m_runtime->GetTargetY() : 0.0f; }
uint32_t Instance_Effect::GetLiveParticleCount() const { return m_runtime ? m_runtime->GetLiveCount() : 0; }

bool Instance_Effect::SelectRootOf(const ParticleFamily* family) {
    m_selected = family ? family->GetRootParticle() : ParticleRef{};
    // A failed selection also drops the former one, so after false the particle setters do
    // nothing.
    if (!m_selected.IsAlive()) m_selected = {};
    return m_selected.IsAlive();
}

bool Instance_Effect::SelectRootParticle() {
    return SelectRootOf(m_runtime ? m_runtime->FindAutoEmitFamily() : nullptr);
}

bool Instance_Effect::SelectAutoEmitParticle(const WString& familyName) {
    const ParticleFamily* family = m_runtime ? m_runtime->FindFamily(familyName) : nullptr;
    return SelectRootOf(family && family->IsAutoEmit() ? family : nullptr);
}

void Instance_Effect::SetSelectedParticlePosition(float x, float y, bool parentSpace) {
    // The particle may have died since it was selected, so this is asked again before its pointer
    // is used.
    if (!m_selected.IsAlive()) return;
    if (parentSpace) {
        // A plain shift: the instance's rotation and scale are not undone.
        const Matrix3& local = GetLocalMatrix();
        // With the instance at (100, 50) and no pivot, the point (120, 80) becomes (20, 30).
        x -= local.m[6];
        y -= local.m[7];
    }
    m_selected.particle->x = x;
    m_selected.particle->y = y;
}

void Instance_Effect::SetSelectedParticleVelocity(float vx, float vy) {
    if (!m_selected.IsAlive()) return;
    m_selected.particle->vx = vx;
    m_selected.particle->vy = vy;
}

void Instance_Effect::SetParticleColor(const WString& familyName, uint32_t color) {
    ParticleFamily* family = m_runtime ? m_runtime->FindFamily(familyName) : nullptr;
    auto* action = family ? dynamic_cast<Effects::RPfxSetColorRGBAction*>(family->FindActionByLabel(u"color")) : nullptr;
    if (!action) return;
    // Channels stay on the 0 to 255 scale: 0xFF8000 sets red 255, green 128 and blue 0. Bits above
    // the low 24 are ignored.
    Effects::SetColorRGBSettings& settings = action->GetSettings();
    settings.red.SetConstant(float((color >> 16) & 0xFF));
    settings.green.SetConstant(float((color >> 8) & 0xFF));
    settings.blue.SetConstant(float(color & 0xFF));
}

} // namespace TolvEngine
