/*
 * Builds a particle family from its XML element and runs its particles. Read makes the actions,
 * and CompileItems sorts them into a creation list, a destruction list and a row of time stages,
 * each with the actions in force during its span; Clone repeats the result for a running effect.
 * Spawn applies the creation actions and puts the particle into the first stage; Update ages it,
 * passes it from stage to stage and kills it when its lifetime is over. An action may kill the
 * particle it is given, so the serial is compared after each Apply.
 */
#include "engine/scene/particles/ParticleFamily.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/scene/particles/RPfxActionBase.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

using Effects::RPfxActionBase;

namespace {

// Timed items on layers beyond this have no slot (like negative layers): the
// slot table is sized by the greatest layer, which a file must not blow up.
constexpr int32_t kMaxLayer = 1023;

// "true" or "false" without regard to case; other text leaves the value.
void ReadKeywordBool(const XmlNode& element, const WString& name, bool& value) {
    const WString* text = element.FindAttribute(name);
    if (!text) return;
    if (EqualsNoCase(*text, u"true")) value = true;
    else if (EqualsNoCase(*text, u"false")) value = false;
}

int32_t IntAttribute(const XmlNode& element, const WString& name) {
    const WString* text = element.FindAttribute(name);
    return text ? ParseInt(*text) : 0;
}

// The action of an "Action" element's first child, made by class name; null
// for an unknown tag or a class that is no particle action.
RPfxActionBase* CreateAction(const XmlNode& actionElement) {
    // A child element named Abc asks for the class RPfxAbc.
    const std::string className = "RPfx" + WideToUtf8(actionElement.GetName());
    RClass* record = RClass::FindClass(className.c_str());
    // The base class test is what makes the static_cast below valid.
    if (!record || !record->IsDerivedFrom(RPfxActionBase::GetStaticClass())) return nullptr;
    return static_cast<RPfxActionBase*>(record->CreateObject());
}

} // namespace

bool LookUpParticleImage(const WString& name, ParticleImage& out) {
    if (name.empty()) return false;
    ParticleEffectLibrary* library = ParticleEffectLibrary::GetInstance();
    return library && library->ResolveImage(name, out);
}

ParticleFamily::~ParticleFamily() {
    for (ParticleStage* stage : m_stages) delete stage;
    // The stages only borrow their action pointers; m_actions owns the objects.
    for (RPfxActionBase* action : m_actions) RObject::Delete(action);
}

// Meant for one call on a new family: images and actions are appended to what is there.
void ParticleFamily::Read(const XmlNode& element) {
    m_name = element.GetAttributeOr(u"name", WString());
    if (const WString* text = element.FindAttribute(u"lifetime")) m_lifetime = float(ParseDouble(*text));
    ParticleImage image;
    // While a family has no image entry, Render skips it, though its particles still live and run
    // their actions.
    if (LookUpParticleImage(element.GetAttributeOr(u"image", WString()), image)) m_images.push_back(std::move(image));
    m_regX = IntAttribute(element, u"regx");
    m_regY = IntAttribute(element, u"regy");
    ReadKeywordBool(element, u"autoemit", m_autoEmit);
    ReadKeywordBool(element, u"additive", m_additive);

    std::vector<Item> items;
    std::vector<RPfxActionBase*> familyActions;
    size_t count = 0;
    for (const XmlNode* child : element.GetChildren()) {
        if (child->GetName() != u"BehaviorItem") continue;
        // Disabled items count towards the limit too, since the count comes before that test.
        if (++count > ParticleEffect::kMaxItemsPerFamily) {
            Log(kLogXml, "Particles: family \"%ls\" has more than %zu behaviour items; the rest are ignored",
                m_name.c_str(), ParticleEffect::kMaxItemsPerFamily);
            break;
        }
        const WString* enabled = child->FindAttribute(u"enabled");
        if (enabled && EqualsNoCase(*enabled, u"false")) continue;
        Item item;
        item.layer = IntAttribute(*child, u"layer");
        const WString event = child->GetAttributeOr(u"event", WString());
        if (EqualsNoCase(event, u"creation")) item.event = kEventCreation;
        else if (EqualsNoCase(event, u"destruction")) item.event = kEventDestruction;
        else item.time = float(ParseDouble(event));
        if (std::isnan(item.time)) item.time = 0.0f; // must not break the sort
        const XmlNode* actionElement = child->FindChild(u"Action");
        if (actionElement && !actionElement->GetChildren().empty()) {
            const XmlNode& tag = *actionElement->GetChildren().front();
            if (RPfxActionBase* action = CreateAction(tag)) {
                action->Read(tag);
                action->SetLabel(child->GetAttributeOr(u"label", WString()));
                action->SetFamily(this);
                if (action->IsFamilyAction()) {
                    familyActions.push_back(action);
                    continue;
                }
                // The index must equal the place in m_actions, because Clone uses it to find the
                // copied action.
                action->SetIndex(int32_t(m_actions.size()));
                m_actions.push_back(action);
                item.action = action;
            }
        }
        // An item without an action is kept: a timed one empties its layer, ending the action that
        // held it.
        items.push_back(item);
    }
    CompileItems(items);
    // Family actions shape the template once and are not kept.
    for (RPfxActionBase* action : familyActions) {
        // The stages are already compiled here. A change reaches running effects only through what
        // Clone copies.
        action->ApplyToFamily(*this);
        RObject::Delete(action);
    }
}

ParticleFamily::ParticleFamily(ParticleEffect* effect) : m_effect(effect) {
    // Compiling nothing still makes one endless stage, so Spawn and Update find a stage even in a
    // family that was never read.
    std::vector<Item> none;
    CompileItems(none);
}

// Run this only while no particle sits in a stage, since the old stages are deleted along with
// their lists.
void ParticleFamily::CompileItems(std::vector<Item>& items) {
    for (ParticleStage* stage : m_stages) delete stage;
    m_stages.clear();
    for (int32_t event : {kEventCreation, kEventDestruction}) {
        std::vector<const Item*> list;
        for (const Item& item : items) {
            if (item.event == event && item.action) list.push_back(&item);
        }
        // Layers give only the order here: actions sharing a layer all run, in file order.
        std::stable_sort(list.begin(), list.end(), [](const Item* a, const Item* b) { return a->layer < b->layer; });
        ParticleStage& stage = event == kEventCreation ? m_creation : m_destruction;
        stage.family = this;
        stage.actions.clear();
        for (const Item* item : list) stage.actions.push_back(item->action);
    }

    std::vector<const Item*> timed;
    int32_t layers = 0;
    for (const Item& item : items) {
        if (item.event != kEventTimed) continue;
        if (item.layer < 0 || item.layer > kMaxLayer) continue; // no slot for it
        timed.push_back(&item);
        layers = std::max(layers, item.layer + 1);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Item* a, const Item* b) { return a->time < b->time; });

    // One slot per layer holds the action in force. With A on layer 0 at time 0, B on layer 1 at 2
    // and C on layer 0 at 5, the stages are 0 to 2 with A, 2 to 5 with A and B, and from 5 on with
    // C and B.
    std::vector<RPfxActionBase*> slots(size_t(layers), nullptr);
    float previous = 0.0f;
    auto addStage = [&](float end) {
        auto* stage = new ParticleStage;
        stage->family = this;
        stage->index = int32_t(m_stages.size());
        stage->startTime = previous;
        stage->endTime = end;
        for (RPfxActionBase* action : slots) {
            if (action) stage->actions.push_back(action);
        }
        m_stages.push_back(stage);
    };
    for (const Item* item : timed) {
        // A stage is closed before the slots change, so it gets the actions in force up to that
        // time. Items sharing a time make no empty stage between them, and on the same layer the
        // later one in the file wins.
        if (item->time > previous) {
            addStage(item->time);
            previous = item->time;
        }
        slots[size_t(item->layer)] = item->action;
        // The time is kept even when negative: with -1, StageTime gives 1 at age 0.
        if (item->action) item->action->SetStartTime(item->time);
    }
    if (kParticleStageEndless > previous || m_stages.empty()) addStage(kParticleStageEndless);
}

ParticleFamily* ParticleFamily::Clone(ParticleEffect* effect) const {
    auto* copy = new ParticleFamily(effect);
    copy->m_name = m_name;
    copy->m_lifetime = m_lifetime;
    copy->m_regX = m_regX;
    copy->m_regY = m_regY;
    copy->m_autoEmit = m_autoEmit;
    copy->m_additive = m_additive;
    copy->m_images = m_images;
    for (const RPfxActionBase* action : m_actions) {
        // Made through the class record, so the copy has the action's real class and not just the
        // base.
        auto* made = static_cast<RPfxActionBase*>(action->GetClass()->CreateObject());
        action->CopyTo(made);
        made->SetFamily(copy);
        copy->m_actions.push_back(made);
    }
    // The constructor made a default stage, which gives way to copies of the source's stages.
    for (ParticleStage* stage : copy->m_stages) delete stage;
    copy->m_stages.clear();
    auto copyStage = [&](const ParticleStage& from, ParticleStage& to) {
        to.family = copy;
        to.index = from.index;
        to.startTime = from.startTime;
        to.endTime = from.endTime;
        // The copied actions stand in the same order as the originals, so the source index finds
        // the counterpart. Particles are not copied.
        for (const RPfxActionBase* action : from.actions) to.actions.push_back(copy->m_actions[size_t(action->GetIndex())]);
    };
    copyStage(m_creation, copy->m_creation);
    copyStage(m_destruction, copy->m_destruction);
    for (const ParticleStage* stage : m_stages) {
        auto* made = new ParticleStage;
        copy->m_stages.push_back(made);
        copyStage(*stage, *made);
    }
    return copy;
}

float ParticleFamily::BirthTime(const RPfxActionBase& action, const Particle& particle) {
    // KillParticle uses this as well, so a destruction action not timed by the emitter gets 0, not
    // the particle's age.
    if (action.GetTimeSource() == Effects::kTimeEmitter && particle.IsEmitterAlive()) return particle.emitter->age;
    return 0.0f;
}

bool ParticleFamily::CanSpawn() {
    // Eight births may be under way at once; a ninth inside them is refused.
    const bool tooDeep = m_effect->GetSpawnNesting() >= ParticleEffect::kMaxSpawnNesting;
    const bool tooMany = m_effect->GetLiveCount() >= ParticleEffect::kMaxLiveParticles;
    if (!tooDeep && !tooMany) return true;
    // Logs the first refusal only, as a family that emits steadily could be refused at every step.
    if (!m_spawnRefusalLogged) {
        m_spawnRefusalLogged = true;
        if (tooDeep)
            Log(kLogInstances, "particle family \"%ls\" is born inside %d births (does it emit itself?); no more are made",
                m_name.c_str(), int(ParticleEffect::kMaxSpawnNesting));
        else
            Log(kLogInstances, "particle family \"%ls\": the effect holds %u particles; no more are made",
                m_name.c_str(), unsigned(ParticleEffect::kMaxLiveParticles));
    }
    return false;
}

Particle* ParticleFamily::Spawn(Particle* emitter, float step) {
    if (!CanSpawn()) return nullptr;
    struct Nesting {
        ParticleEffect& effect;
        explicit Nesting(ParticleEffect& e) : effect(e) { effect.EnterSpawn(); }
        // Runs on every way out, including the early returns for a particle killed at birth; a
        // missed count would block later births.
        ~Nesting() { effect.LeaveSpawn(); }
    } nesting(*m_effect);
    Particle* p = m_effect->AllocParticle(m_lifetime, emitter);
    // The record outlives a kill, so the pointer alone shows nothing. A kill advances the serial
    // and a reuse advances it again, so either way it differs from this one.
    const uint32_t serial = p->serial;
    if (emitter) {
        p->x = emitter->x;
        p->y = emitter->y;
    }
    p->tx = m_effect->GetTargetX();
    p->ty = m_effect->GetTargetY();
    for (RPfxActionBase* action : m_creation.actions) {
        action->Apply(*p, BirthTime(*action, *p), step);
        if (p->serial != serial) return nullptr; // killed at birth
    }
    ParticleStage* first = m_stages.front();
    first->particles.PushBack(p);
    // The first stage's actions run once at birth without moving the particle. Any acceleration
    // they set is cleared by RunStageActions before Update uses it.
    for (RPfxActionBase* action : first->actions) {
        action->Apply(*p, BirthTime(*action, *p), step);
        if (p->serial != serial) return nullptr;
    }
    return p;
}

void ParticleFamily::KillParticle(Particle* particle, float step) {
    const uint32_t serial = particle->serial;
    // These run while the particle is still in its list with its serial unchanged, so it still
    // counts as a living emitter.
    for (RPfxActionBase* action : m_destruction.actions) {
        action->Apply(*particle, BirthTime(*action, *particle), step);
        // A destruction action that kills has already freed the record.
        if (particle->serial != serial) return;
    }
    m_effect->FreeParticle(particle);
}

namespace {

// The input of an action's time curves while a particle lives in a stage:
// the time since the action took effect, or the emitter's age.
float StageTime(const RPfxActionBase& action, const Particle& particle) {
    if (action.GetTimeSource() == Effects::kTimeEmitter) return particle.IsEmitterAlive() ? particle.emitter->age : 0.0f;
    // The start belongs to the action, not the stage, so its time runs on across stage borders: an
    // action started at 2 gets 0.5 at age 2.5.
    return particle.age - action.GetStartTime();
}

} // namespace

bool ParticleFamily::RunStageActions(const ParticleStage& stage, Particle& p, float step) {
    const uint32_t serial = p.serial;
    // Acceleration lasts one step: the actions build it anew each time, and without the reset it
    // would pile up.
    p.ax = p.ay = 0.0f;
    for (RPfxActionBase* action : stage.actions) {
        action->Apply(p, StageTime(*action, p), step);
        // False tells Update that the particle is gone, so its record must not be moved.
        if (p.serial != serial) return false;
    }
    return true;
}

void ParticleFamily::Update(float step) {
    // Cannot wrap below zero, as there is at least one stage.
    const size_t last = m_stages.size() - 1;
    for (size_t i = 0; i < m_stages.size(); ++i) {
        ParticleStage& stage = *m_stages[i];
        // Particles born meanwhile join the end of the first stage's list and
        // are reached in this pass when they come after the noted next one.
        for (Particle* p = stage.particles.GetFirst(); p;) {
            // Noted first, because moving or freeing the particle resets its links.
            Particle* next = p->next;
            p->age += step;
            // Tested before the stage end, so a particle reaching both at once dies instead of
            // moving on.
            if (p->age >= p->lifetime) {
                KillParticle(p, step);
            } else if (p->age >= stage.endTime && i < last) {
                // Taken again with the next stage's actions in this same step.
                stage.particles.Remove(p);
                m_stages[i + 1]->particles.PushBack(p);
                // The next stage's pass adds the step again. With step 0.5 and a stage end of 2,
                // age 1.75 becomes 2.25, goes back to 1.75 here and is 2.25 again when the new
                // actions run.
                p->age -= step;
            } else if (RunStageActions(stage, *p, step)) {
                // Velocity changes before position, so the new speed already counts: from rest
                // with ax = 10 and step 0.1, vx becomes 1 and x moves by 0.1.
                p->vx += p->ax * step;
                p->vy += p->ay * step;
                p->x += p->vx * step;
                p->y += p->vy * step;
            }
            p = next;
        }
    }
}

RPfxActionBase* ParticleFamily::FindActionByLabel(WStringView label) const {
    // The first match in file order wins. Family actions cannot be found here, since Read deletes
    // them after use.
    for (RPfxActionBase* action : m_actions) {
        if (EqualsNoCase(action->GetLabel(), label)) return action;
    }
    return nullptr;
}

} // namespace TolvEngine
