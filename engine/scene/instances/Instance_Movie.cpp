/*
 * Runs a node that owns other instances: it creates, finds, updates, draws, hit-tests, copies and
 * removes them, and passes events to a native handler and to Lua. Children stand in two lists of
 * the same pointers, m_children for ownership and lookup and m_drawList for the order from back to
 * front. Update drives the rest: script, timeline, children, queued events, curve effects, and
 * last the freeing of removed children. Removal merely parks an instance in m_pendingDeletions, so
 * pointers held by a running loop stay valid until that last step.
 */
#include "engine/scene/instances/Instance_Movie.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/effects/CurveEffect.h"
#include "engine/scene/effects/EffectsManager.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"

#include <lua.hpp>

#include <algorithm>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Instance_Movie, "Instance_Movie", Instance_Base, &CreateNew<Instance_Movie>, u"Movie")

const LuaClassSpec& Instance_Movie::GetLuaClassSpec() {
    // The lambda runs on the first call, so the methods are registered once and later calls return
    // the same object.
    static const LuaClassSpec desc = [] {
        LuaClassSpec s{"Instance_Movie", {&Instance_Base::GetLuaClassName}, {}, &LuaClass<Instance_Movie>::ConstructFromLua};
        RegisterLuaMethods(s.methods);
        return s;
    }();
    return desc;
}

Instance_Movie::Instance_Movie() { m_type = kInstanceMovie; }

Instance_Movie::~Instance_Movie() {
    // Curve effects stop with the movie; effect children go with the other
    // children (removing them one by one would walk the ancestors, which may
    // already be half destroyed).
    StopCurveEffects();
    // The list is taken out of the member before the deletes, so code reached from a child's
    // destructor finds this movie already empty.
    std::vector<Instance_Base*> children = std::move(m_children);
    m_drawList.clear();
    for (Instance_Base* child : children) delete child;
    // Repeated until nothing is left, because deleting an instance may put further ones into the
    // list.
    while (!m_pendingDeletions.empty()) {
        std::vector<Instance_Base*> pending = std::move(m_pendingDeletions);
        m_pendingDeletions.clear();
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) delete *it;
    }
    m_events.clear();
}

void Instance_Movie::Init(const WString& name) {
    Instance_Base::Init(name);
    m_type = kInstanceMovie;
    m_lastAppliedFrame = -1;
    m_currentFrame = 0;
    m_frameAccumulator = 0;
    m_frameMultiplier = 1.0f;
    m_playing = m_paused = m_reverse = m_frozen = 0;
    m_handler = nullptr;
    m_eatsMouse = 0;
    m_definitionIndex = 0;
    m_frameChangedNotification = 1;
    m_scriptUpdate = 0;
    m_handlerLoadPending = m_scriptLoadPending = 0;
    // The movie named root becomes a Lua global. lua_setglobal pops the value it stores, so it
    // must not run unless PushTable has pushed one.
    if (name == u"root") {
        PushToLua(nullptr);
        lua_State* L = GetEngineLuaState();
        if (L && PushTable()) lua_setglobal(L, "root");
    }
}

void Instance_Movie::SetOwnHandle(const InstanceHandle& handle) {
    Instance_Base::SetOwnHandle(handle);
    // Children receive this handle as their parent and the handler's callbacks get it as their
    // argument, so it has to be set before either happens.
    m_movieHandle = handle.AsMovie();
}

// --- Creating children -----------------------------------------------------

InstanceHandle Instance_Movie::CreateChildInstance(const WString& definitionName, const WString& instanceName,
                                                   bool start, RInstanceClass* instanceClass, Instance_Base** out) {
    // Cleared first, so a caller can tell failure by the pointer on all paths below.
    if (out) *out = nullptr;
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    // Names are unique among siblings, since paths are looked up by name; a taken name gives an
    // empty handle and creates nothing.
    if (!registry || HasChild(instanceName)) return InstanceHandle();
    Instance_Base* child = nullptr;
    if (!definitionName.empty()) {
        IInstanceDefinitions* definitions = registry->GetDefinitions();
        child = definitions ? definitions->CreateInstance(definitionName, instanceName, instanceClass) : nullptr;
    } else {
        // With no definition name the instance is made from its class alone. An object of some
        // other kind is deleted again, as nobody else would own it.
        RInstanceClass* c = instanceClass ? instanceClass : registry->GetDefaultInstanceClass();
        RObject* object = c ? c->CreateObject() : nullptr;
        child = dynamic_cast<Instance_Base*>(object);
        if (!child) {
            RObject::Delete(object);
            return InstanceHandle();
        }
        child->Init(instanceName);
    }
    if (!child) return InstanceHandle();

    child->SetParentHandle(m_movieHandle);
    // A child takes the movie's material unless it carries eMaterialNoAutoInherit. The flag is
    // masked out of the inherited value, or the child would refuse inheritance itself merely
    // because its parent did.
    if (!(child->m_material & eMaterialNoAutoInherit)) child->m_material = m_material & ~uint32_t(eMaterialNoAutoInherit);
    const InstanceHandle handle = registry->RegisterInstance(child);
    auto* movie = dynamic_cast<Instance_Movie*>(child);
    // The child is registered by now but in neither list yet, so a handler that looks it up by
    // name in this movie doesn't find it.
    if (movie && movie->m_handler) movie->m_handler->OnInstanceCreated(movie->m_movieHandle);
    m_drawList.push_back(child);
    m_children.push_back(child);
    InvalidateTransform(this, false);
    if (start && movie) StartChild(movie);
    if (out) *out = child;
    return handle;
}

void Instance_Movie::StartChild(Instance_Movie* movie) {
    // The frame is applied before the load event is queued. OnLoad doesn't run here but when the
    // movie next dispatches its events, so the creator can still set the new movie up first.
    movie->ApplyFrame();
    movie->m_scriptLoadPending = 1;
    movie->QueueEvent(kMovieEventLoad);
}

InstanceHandle Instance_Movie::CreateInstance(const WString& definitionName, const WString& instanceName,
                                              RInstanceClass* instanceClass) {
    return CreateChildInstance(definitionName, instanceName, true, instanceClass);
}

InstanceHandle Instance_Movie::CreateEmptyInstance(const WString& instanceName) {
    // The empty definition name makes CreateChildInstance use the registry's default class.
    return CreateChildInstance(WString(), instanceName, true, nullptr);
}

InstanceHandle Instance_Movie::CreateInstanceOfClass(const WString& definitionName, const WString& instanceName,
                                                     const char* className) {
    RInstanceClass* c = className ? RInstanceClass::Cast(RClass::FindClass(className)) : nullptr;
    return CreateInstance(definitionName, instanceName, c);
}

InstanceHandle Instance_Movie::CreateCloneInstance(const InstanceHandle& sourceHandle, const WString& newName) {
    Instance_Base* source = sourceHandle.GetMovie<Instance_Base>();
    if (!source) return InstanceHandle();
    Instance_Base* clone = nullptr;
    // Created without starting, because CopyFrom sets the frame itself. The load event is queued
    // after the copy, so OnLoad meets the copied state and not a fresh one.
    const InstanceHandle handle = CreateChildInstance(source->GetDefinitionName(), newName, false,
                                                      RInstanceClass::Cast(source->GetClass()), &clone);
    if (!clone) return handle;
    clone->CopyFrom(*source);
    if (auto* movie = dynamic_cast<Instance_Movie*>(clone)) {
        movie->m_scriptLoadPending = 1;
        movie->QueueEvent(kMovieEventLoad);
    }
    return handle;
}

InstanceHandle Instance_Movie::CreateParticleEffect(const WString& effectName, const WString& instanceName, float x,
                                                    float y) {
    ParticleEffectLibrary* library = ParticleEffectLibrary::GetInstance();
    // An effect that isn't loaded yet is loaded now, so the first use of a name can cost more than
    // later ones.
    if (!library || (!library->IsLoaded(effectName) && !library->Load(effectName))) return InstanceHandle();
    std::unique_ptr<ParticleEffect> effect = library->CreateEffect(effectName);
    if (!effect) return InstanceHandle();
    WString name = instanceName;
    if (name.empty()) {
        // One running number for the whole program.
        static int s_effectNumber = 0;
        // The number keeps unnamed effects from clashing, which CreateChildInstance would refuse.
        // It is shared by all effect names: after smoke7 an unnamed fire becomes fire8.
        name = FormatW(u"%s%d", effectName.c_str(), ++s_effectNumber);
    }
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    RInstanceClass* effectClass = registry ? registry->GetEffectInstanceClass() : nullptr;
    // Must be tested here: passed on as null, the class would be replaced by the default one and
    // the child would be no effect.
    if (!effectClass) return InstanceHandle();
    Instance_Base* child = nullptr;
    const InstanceHandle handle = CreateChildInstance(WString(), name, true, effectClass, &child).AsEffect();
    if (!handle.IsValid()) return InstanceHandle();
    // The running effect now belongs to the child; its position is set afterwards in this movie's
    // space.
    child->TakeRunningEffect(std::move(effect));
    child->SetPosition(x, y);
    return handle;
}

// --- Finding children ------------------------------------------------------

bool Instance_Movie::HasChild(const WString& name) const {
    for (const Instance_Base* child : m_children)
        if (child->m_name == name) return true;
    return false;
}

// Resolves a dotted path without cutting it up: for menu.button the child menu matches 4
// characters, the dot at index 4 is skipped, and menu searches for its own child from index 5.
InstanceHandle Instance_Movie::GetChildByName(const char16_t* path, size_t start) const {
    if (!path) return InstanceHandle();
    const std::u16string_view p(path);
    if (start >= p.size()) return InstanceHandle();
    const size_t remaining = p.size() - start;
    for (const Instance_Base* child : m_children) {
        const size_t n = child->m_name.size();
        if (n > remaining || p.compare(start, n, child->m_name) != 0) continue;
        if (n == remaining) return child->m_handle;
        // A child named men also matches the start of menu.button, but the next character is u and
        // not a dot, so the search goes on.
        if (p[start + n] != u'.') continue;
        // The first match decides: no backtracking to later siblings.
        const auto* movie = dynamic_cast<const Instance_Movie*>(child);
        return movie ? movie->GetChildByName(path, start + n + 1) : InstanceHandle();
    }
    return InstanceHandle();
}

InstanceHandle Instance_Movie::GetChildByPartialName(const WString& prefix) const {
    // The first match in m_children wins, whatever the draw order; an empty prefix matches the
    // first child.
    for (const Instance_Base* child : m_children)
        if (child->m_name.compare(0, prefix.size(), prefix) == 0) return child->m_handle;
    return InstanceHandle();
}

void Instance_Movie::GetChildren(std::vector<InstanceHandle>& out, bool drawOrder) const {
    out.clear();
    for (const Instance_Base* child : drawOrder ? m_drawList : m_children) out.push_back(child->m_handle);
}

// --- Removing children -----------------------------------------------------

void Instance_Movie::RemoveChildObject(Instance_Base* child) {
    if (!child) return;
    // Detached while it is still in both lists, so an OnUnload handler can still find it by name.
    child->Detach();
    // Searches from the back and removes a single entry; returning at once matters, as the erase
    // shifts the rest.
    auto eraseLast = [child](std::vector<Instance_Base*>& list) {
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == child) return (void)list.erase(list.begin() + ptrdiff_t(i));
    };
    eraseLast(m_children);
    eraseLast(m_drawList);
    // Not deleted here, because an Update further up the stack may still hold the pointer in its
    // snapshot. The object is freed at the end of an Update of this movie, or in its destructor.
    m_pendingDeletions.push_back(child);
    InvalidateTransform(this, false);
}

void Instance_Movie::RemoveChild(const WString& name) {
    for (Instance_Base* child : m_children) {
        if (child->m_name != name) continue;
        // A timeline child lives as long as its frame range unless the movie is frozen.
        if (m_frozen || child->m_recordIndex == -1) RemoveChildObject(child);
        // Leaves at once: the removal may have changed the list this loop runs over.
        return;
    }
}

namespace {
CurveEffect* ResolveCurveEffect(const InstanceHandle& handle) {
    const EffectsManager* manager = EffectsManager::GetInstance();
    return manager ? manager->Resolve(handle) : nullptr;
}
} // namespace

void Instance_Movie::StopCurveEffects() {
    // The handles are taken out of the member first, so the loop is unaffected if Remove leads
    // back to this movie.
    const std::vector<InstanceHandle> attached = std::move(m_curveEffects);
    m_curveEffects.clear();
    for (const InstanceHandle& handle : attached)
        if (CurveEffect* effect = ResolveCurveEffect(handle)) effect->Remove();
}

void Instance_Movie::DeleteAllParticles() {
    StopCurveEffects();
    // Collected before removing, since RemoveChildObject erases from m_children and would
    // invalidate the loop.
    std::vector<Instance_Base*> effects;
    for (Instance_Base* child : m_children)
        if (child->m_type == kInstanceEffect) effects.push_back(child);
    for (Instance_Base* effect : effects) RemoveChildObject(effect);
}

void Instance_Movie::Detach() {
    // The handler hears of the unload before the children and the base are detached, so parents
    // are told before their descendants.
    if (m_handler) m_handler->OnUnload(m_movieHandle);
    for (Instance_Base* child : m_children) child->Detach();
    Instance_Base::Detach();
}

// --- Events ----------------------------------------------------------------

void Instance_Movie::SetEventHandler(IInstanceEventHandler* handler) {
    m_handler = handler;
    // Events without a receiver are dropped, so a handler set later doesn't get stale ones.
    if (!handler) m_events.clear();
}

void Instance_Movie::ClearEventHandlersRecursive() {
    SetEventHandler(nullptr);
    for (Instance_Base* child : m_children)
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->ClearEventHandlersRecursive();
}

bool Instance_Movie::QueueEvent(int32_t type, const WString* label) {
    // Loading has two receivers, the Lua object and the handler. With no handler set the event
    // isn't queued but remembered in m_handlerLoadPending, and DispatchEvents hands it over once
    // there is one; false tells the caller that nothing was queued.
    if (type == kMovieEventLoad) {
        m_scriptLoadPending = 1;
        if (!m_handler) {
            m_handlerLoadPending = 1;
            return false;
        }
    }
    // The label is copied, so the caller's string need not outlive the call.
    QueuedEvent event{type, label ? std::optional<WString>(*label) : std::nullopt};
    m_events.push_back(std::move(event));
    return true;
}

void Instance_Movie::DispatchEvents() {
    bool loadDelivered = false;
    // Events that a callback queues on this movie are handled in the same pass, as the loop runs
    // until the queue is empty.
    while (!m_events.empty()) {
        // Moved out and popped before the callback, which may queue more events or clear the queue
        // by removing the handler.
        QueuedEvent event = std::move(m_events.front());
        m_events.pop_front();
        // The handler may go or the movie be removed by an earlier event.
        if (!m_handler || m_removed) continue;
        switch (event.type) {
        case kMovieEventLoad:
            m_handler->OnLoad(m_movieHandle);
            loadDelivered = true;
            break;
        case kMovieEventFrameLabel: m_handler->OnFrameLabel(m_movieHandle, event.label ? *event.label : WString()); break;
        case kMovieEventFrameChanged: m_handler->OnFrameChanged(m_movieHandle); break;
        case kMovieEventUpdate: m_handler->OnUpdate(m_movieHandle); break;
        case kMovieEventTimelineStop: m_handler->OnTimelineStop(m_movieHandle); break;
        default: break;
        }
    }
    if (m_scriptLoadPending) {
        // Lowered before the call, so a load requested from within OnLoad stays pending for the
        // next dispatch.
        m_scriptLoadPending = 0;
        RaiseEvent("OnLoad");
    }
    if (m_handlerLoadPending && !loadDelivered && m_handler && !m_removed) {
        m_handlerLoadPending = 0;
        m_handler->OnLoad(m_movieHandle);
    }
}

void Instance_Movie::AddAsGlobalHandler() {
    if (InstanceRegistry* r = InstanceRegistry::GetInstance()) r->AddGlobalHandler(m_movieHandle);
}

// --- Update ----------------------------------------------------------------

void Instance_Movie::Update(float dt) {
    // Pausing stops the whole branch: children aren't updated, queued events wait, and removed
    // children stay allocated until the movie runs again.
    if (m_paused) return;
    if (m_scriptUpdate && PushMethod("OnUpdate")) {
        lua_State* L = GetLuaState();
        lua_pushnumber(L, dt);
        // The two arguments are the one PushMethod left on the stack after the function, and dt.
        lua::SafeCall(L, 2, 0);
    }
    if (!AdvanceTimeline(dt)) return;
    if (m_handler) QueueEvent(kMovieEventUpdate);
    // A snapshot: scripts may create or remove siblings during the loop;
    // removed ones stay allocated until the pending deletions below.
    const std::vector<Instance_Base*> children = m_children;
    std::vector<Instance_Base*> finished;
    for (Instance_Base* child : children) {
        if (child->m_removed) continue;
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->Update(dt);
        else if (child->m_type == kInstanceEffect && child->UpdateEffect(dt)) finished.push_back(child);
    }
    for (Instance_Base* effect : finished)
        if (!effect->m_removed) RemoveChildObject(effect);
    // A child's script may have removed this very movie, and then neither its events nor its curve
    // effects run.
    if (!m_removed) {
        DispatchEvents();
        // An effect that ends removes itself; its stale handle is dropped when drawing.
        for (size_t i = 0; i < m_curveEffects.size(); ++i)
            if (CurveEffect* effect = ResolveCurveEffect(m_curveEffects[i])) effect->Update(dt);
    }
    // Last step, once the loops over the children are done. Deleting may queue more instances, so
    // each round takes the list away and the loop repeats until it stays empty; within a round the
    // last removed goes first.
    while (!m_pendingDeletions.empty()) {
        std::vector<Instance_Base*> pending = std::move(m_pendingDeletions);
        m_pendingDeletions.clear();
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) delete *it;
    }
}

// --- Recursive setters -----------------------------------------------------

void Instance_Movie::SetMaterial(uint32_t flags) {
    Instance_Base::SetMaterial(flags);
    // Overwrites the material of existing children, whereas eMaterialNoAutoInherit matters when a
    // child is created.
    for (Instance_Base* child : m_children) child->SetMaterial(flags);
}

void Instance_Movie::SetColor(uint32_t rgb) {
    // The movie stores no colour of its own, so children created later don't get this one.
    for (Instance_Base* child : m_children) child->SetColor(rgb);
}

void Instance_Movie::SetAllowFiltering(bool on) {
    Instance_Base::SetAllowFiltering(on);
    for (Instance_Base* child : m_children) child->SetAllowFiltering(on);
}

void Instance_Movie::SetDropShadow(float x, float y, uint32_t color) {
    Instance_Base::SetDropShadow(x, y, color);
    for (Instance_Base* child : m_children) child->SetDropShadow(x, y, color);
}

void Instance_Movie::SetPlayingRecursive(bool on) {
    m_playing = on;
    for (Instance_Base* child : m_children)
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->SetPlayingRecursive(on);
}

void Instance_Movie::SetPausedRecursive(bool on) {
    m_paused = on;
    for (Instance_Base* child : m_children) {
        // Movies pass the pause down, while images hand it to their video; effects have
        // SetEffectsPausedRecursive.
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->SetPausedRecursive(on);
        else if (child->m_type == kInstanceImage) child->SetVideoPaused(on);
    }
}

void Instance_Movie::SetReverseRecursive(bool on) {
    m_reverse = on;
    for (Instance_Base* child : m_children)
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->SetReverseRecursive(on);
}

void Instance_Movie::SetEffectsPausedRecursive(bool on) {
    for (Instance_Base* child : m_children) {
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->SetEffectsPausedRecursive(on);
        else if (child->m_type == kInstanceEffect) child->SetEffectPaused(on);
    }
}

void Instance_Movie::HideEffects(const WString& prefix) {
    // Effects are hidden but remain children, so they go on being updated and keep their names. An
    // empty prefix hides all effects directly in this movie.
    for (Instance_Base* child : m_children)
        if (child->m_type == kInstanceEffect && child->m_name.compare(0, prefix.size(), prefix) == 0)
            child->SetVisible(false);
}

// --- Bounds and rendering --------------------------------------------------

bool Instance_Movie::IsCullable() {
    // One child that can't be culled makes the whole movie unculled, since skipping the movie
    // would skip that child too.
    for (Instance_Base* child : m_children)
        if (!child->IsCullable()) return false;
    return true;
}

void Instance_Movie::ComputeLocalBounds(Point2 c[4]) {
    // The corners start inside out, so the first point replaces them all. Children at
    // (10,20)-(30,50) and (0,40)-(15,60) give (0,20), (0,60), (30,20), (30,60).
    constexpr float kFar = 1000000.0f;
    c[0] = {kFar, kFar};
    c[1] = {kFar, -kFar};
    c[2] = {-kFar, kFar};
    c[3] = {-kFar, -kFar};
    bool counted = false;
    for (Instance_Base* child : m_children) {
        // Particles don't count towards the size, in line with the hit test, which skips them as
        // well.
        if (child->m_type == kInstanceEffect) continue;
        const Point2* p = child->GetCorners();
        for (int i = 0; i < 4; ++i) {
            c[0] = {std::min(c[0].x, p[i].x), std::min(c[0].y, p[i].y)};
            c[1] = {std::min(c[1].x, p[i].x), std::max(c[1].y, p[i].y)};
            c[2] = {std::max(c[2].x, p[i].x), std::min(c[2].y, p[i].y)};
            c[3] = {std::max(c[3].x, p[i].x), std::max(c[3].y, p[i].y)};
        }
        counted = true;
    }
    // Without a counted child the inverted start values would remain, so the box collapses to the
    // origin.
    if (!counted)
        for (int i = 0; i < 4; ++i) c[i] = {0, 0};
}

namespace {
void FlushBatch() {
    RenderManager* rm = RenderManager::GetInstance();
    if (rm && rm->GetBatcher()) rm->GetBatcher()->SetBatch(nullptr);
}
} // namespace

void Instance_Movie::Render(const Matrix3& parent, float parentOpacity) {
    if (!m_visible) return;
    const float opacity = m_opacity * parentOpacity;
    Matrix3 world;
    Matrix3::Multiply(parent, GetLocalMatrix(), world);
    if (IsCullable()) {
        const RenderManager* rm = RenderManager::GetInstance();
        const float width = float(rm ? rm->GetLogicalWidth() : kLogicalWidth);
        const float height = float(rm ? rm->GetLogicalHeight() : kLogicalHeight);
        // The letterbox margins are on screen too (the widescreen bars live there).
        const float scale = rm && rm->GetLetterboxScale() > 0.0f ? rm->GetLetterboxScale() : 1.0f;
        // Dividing by the scale turns the offset into logical units, in which the bounds are
        // compared: an offset of 160 at scale 2 is a margin of 80.
        const float marginX = rm ? float(rm->GetLetterboxOffsetX()) / scale : 0.0f;
        const float marginY = rm ? float(rm->GetLetterboxOffsetY()) / scale : 0.0f;
        float l, t, r, b;
        GetBounds(l, t, r, b, true);
        // The box must lie wholly beyond one edge to be skipped; one that just touches the edge is
        // still drawn.
        if (r < -marginX || b < -marginY || l > width + marginX || t > height + marginY) return;
    }
    IInstanceCanvas* canvas = m_canvas.get();
    if (canvas && canvas->IsVisible() && canvas->HasContentInPass(0)) {
        FlushBatch();
        canvas->Render(0, world);
    }
    // A copy: drawing runs no scripts, but a kind's Render must not invalidate the walk.
    const std::vector<Instance_Base*> drawList = m_drawList;
    // Children get the product of both matrices and opacities, and add their own when they draw.
    for (Instance_Base* child : drawList) child->Render(world, opacity);
    // Curve effects lie in the movie's parent space.
    for (size_t i = 0; i < m_curveEffects.size();) {
        // Effects are held by handle and not by pointer, so one that has ended resolves to null
        // and is erased here. The index stays put after an erase, as the next entry has moved into
        // its place.
        CurveEffect* effect = ResolveCurveEffect(m_curveEffects[i]);
        if (!effect) {
            m_curveEffects.erase(m_curveEffects.begin() + ptrdiff_t(i));
            continue;
        }
        effect->Render(parent, opacity);
        ++i;
    }
    if (canvas && canvas->IsVisible() && canvas->HasContentInPass(1)) {
        // Pass 1 lies above the children and the curve effects, so their collected quads must go
        // out first.
        FlushBatch();
        canvas->Render(1, world);
    }
}

// --- Hit test --------------------------------------------------------------

InstanceHandle Instance_Movie::HitTestLocal(float x, float y, bool emptyMovie, bool inputOnly,
                                            std::vector<InstanceHandle>* hits) {
    const size_t before = hits ? hits->size() : 0;
    auto added = [&] { return hits && hits->size() > before; };
    // Runs against the draw order, so the topmost child is asked first.
    for (size_t i = m_drawList.size(); i-- > 0;) {
        Instance_Base* child = m_drawList[i];
        if (child->m_type == kInstanceEffect) continue;
        // Once something is hit, only movies below it may still add themselves.
        if (added() && child->m_type != kInstanceMovie) continue;
        const InstanceHandle hit = child->HitTest(x, y, emptyMovie, inputOnly, hits);
        // Without a list the first hit, the topmost one, is the answer; with a list the walk goes
        // on to collect more.
        if (!hits && hit.IsValid()) return hit;
    }
    if (!emptyMovie) {
        // The movie counts as hit when something inside it was added to the list, so without a
        // list it doesn't report itself. It is appended after its children, and m_hitMark keeps it
        // from being entered twice.
        if (!added() || m_hitMark) return InstanceHandle();
        hits->push_back(m_movieHandle);
        m_hitMark = 1;
        return m_movieHandle;
    }
    // In this mode movies without children are what is looked for, so one that has any isn't a hit
    // itself.
    if (!m_children.empty()) return InstanceHandle();
    if (hits && !m_hitMark) {
        hits->push_back(m_movieHandle);
        m_hitMark = 1;
    }
    return m_movieHandle;
}

// --- Copies ----------------------------------------------------------------

void Instance_Movie::CopyFrom(const Instance_Base& sourceBase) {
    const auto* source = dynamic_cast<const Instance_Movie*>(&sourceBase);
    // Tested before the base copy, so a source of another kind leaves this movie untouched.
    if (!source) return;
    Instance_Base::CopyFrom(*source);
    m_frameMultiplier = source->m_frameMultiplier;
    m_playing = source->m_playing;
    m_paused = source->m_paused;
    m_eatsMouse = source->m_eatsMouse;
    m_reverse = source->m_reverse;
    m_frozen = source->m_frozen;
    // Set before the children are matched: a timeline child is copied onto the one this movie
    // already has with the same record index.
    SetFrame(source->m_currentFrame);

    std::vector<std::pair<const Instance_Base*, Instance_Base*>> pairs;
    // Walks a copy of the list, so the loop holds even if cloning changes the source's children.
    const std::vector<Instance_Base*> sourceChildren = source->m_children;
    for (const Instance_Base* child : sourceChildren) {
        // An index of -1 marks a child made by code and not by the timeline, so there is no
        // counterpart to copy onto and it is cloned below.
        if (child->m_recordIndex != -1) {
            for (Instance_Base* own : m_children) {
                if (own->m_recordIndex != child->m_recordIndex) continue;
                own->CopyFrom(*child);
                pairs.emplace_back(child, own);
                break;
            }
        } else {
            Instance_Base* clone = nullptr;
            // CreateChildInstance appends to m_children, so the clone is the last entry. If the
            // name is already taken the handle is empty and the child gets no pair.
            if (CreateCloneInstance(child->m_handle, child->m_name).IsValid())
                clone = m_children.empty() ? nullptr : m_children.back();
            if (clone) pairs.emplace_back(child, clone);
        }
    }
    // Brings the copies into the source's draw order. With A, B, C in the source and B', A', C'
    // here, position 0 moves A' to the front, and the other two then already fit. Source children
    // without a copy are passed over.
    for (size_t position = 0; position < source->m_drawList.size() && position < m_drawList.size(); ++position) {
        const Instance_Base* s = source->m_drawList[position];
        auto pair = std::find_if(pairs.begin(), pairs.end(), [s](const auto& p) { return p.first == s; });
        if (pair == pairs.end()) continue;
        auto it = std::find(m_drawList.begin(), m_drawList.end(), pair->second);
        if (it == m_drawList.end()) continue;
        m_drawList.erase(it);
        // The list is one shorter after the erase, so the position is limited to its new end.
        m_drawList.insert(m_drawList.begin() + ptrdiff_t(std::min(position, m_drawList.size())), pair->second);
    }
}

} // namespace TolvEngine
