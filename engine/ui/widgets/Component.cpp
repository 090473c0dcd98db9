/*
 * Gives a widget its life cycle: loading joins it to the nearest container above, applies the
 * enabled state and may hand its event handling to the "_bounds" child; unloading takes it out of
 * that container again. Enabling and disabling go through SetVisualState, which is virtual, so
 * subclasses can choose their own frames for the same state.
 */
#include "engine/ui/widgets/Component.h"

#include "engine/scene/instances/InstanceLuaArgs.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/ui/widgets/Container.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Component, "Component", Instance_Movie, &CreateNew<Component>, u"Component")

const LuaClassSpec& Component::GetLuaClassSpec() {
    static const LuaClassSpec desc = [] {
        LuaClassSpec s{"Component", {&Instance_Movie::GetLuaClassName}, {}, &LuaClass<Component>::ConstructFromLua};
        RegisterLuaMethods(s.methods);
        return s;
    }();
    return desc;
}

void Component::RegisterLuaMethods(std::vector<LuaMethod>& methods) {
    methods.push_back({"SetEnable", &lua::BoolSetter<[](Component& c, bool on) { c.SetEnabled(on); }>});
}

bool Component::IsPointerOver() {
    const Point2 p = GetLocalMousePosition();
    const float width = GetWidth(true), height = GetHeight(true);
    // The far edges are excluded: at a width of 100, x = 0 is over the widget and x = 100 is not.
    return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height;
}

void Component::SetEnabled(bool enable) {
    if (m_enabled == enable) return;
    m_enabled = enable;
    // A disabled widget is never hit.
    SetInputEnabled(enable);
    Instance_Base* mask = GetChildByName(u"disable_mask").GetMovie<Instance_Base>();
    int32_t state;
    if (enable) {
        if (mask) mask->SetVisible(false);
        state = IsPointerOver() ? kVisualHover : kVisualNormal;
    } else if (mask) {
        mask->SetVisible(true);
        state = kVisualNormal;
    } else {
        // With no mask to show, the pressed frame doubles as the disabled look.
        state = kVisualPressed;
    }
    SetVisualState(state);
}

void Component::SetVisualState(int32_t state) {
    m_visualState = state;
    // The state is kept even when the movie has too few frames: with two frames, state 2 is stored
    // but the frame stays as it was.
    if (state < GetNumFrames()) SetFrame(state);
}

void Component::OnMessage(const WString&, Container*) {}

bool Component::IsHitInBounds(InstanceHandle handle) {
    // Without the child every event counts; with it, only those it reports itself.
    if (!HasChild(u"_bounds")) return true;
    const Instance_Base* reporter = handle.GetMovie<Instance_Base>();
    return reporter && reporter->GetName() == u"_bounds";
}

InstanceHandle Component::GetBoundsInstance() {
    const InstanceHandle bounds = GetChildByName(u"_bounds").AsMovie();
    return bounds.IsValid() ? bounds : GetMovieHandle();
}

Container* Component::FindParentContainer() {
    // The walk ends with the root, which has no parent.
    for (Instance_Movie* p = GetParent(); p; p = p->GetParent())
        if (auto* container = dynamic_cast<Container*>(p)) return container;
    return nullptr;
}

void Component::AddBoundsAsGlobalHandler() {
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->AddGlobalHandler(GetBoundsInstance());
}

void Component::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    if (Container* container = FindParentContainer()) {
        m_owningContainer = container;
        container->AddComponent(this);
    }
    SetVisualState(kVisualNormal);
    if (m_enabled) {
        // Re-applies the input flag, hides the mask and picks the hover look.
        m_enabled = false;
        // SetEnabled returns early when the flag already matches, hence the reset to false just
        // before.
        SetEnabled(true);
    }
    if (Instance_Movie* bounds = GetChildByName(u"_bounds").GetMovie<Instance_Movie>()) {
        bounds->SetEventHandler(this);
        SetEventHandler(nullptr);
    }
}

void Component::OnUnload(InstanceHandle) {
    if (Container* container = m_owningContainer) {
        // Cleared first, so a second unload does not ask for the removal again.
        m_owningContainer = nullptr;
        container->RemoveComponent(this);
    }
}

} // namespace TolvEngine
