/*
 * Builds a root movie known to the instance registry, draws it from the render manager's scene
 * hook and turns window input into events for the registry's listeners. Init makes the tree; the
 * hook does nothing while there is no root. A mouse move sends no event: it stores the position in
 * the registry, and the next button event reads it from there. The hook and the registry are given
 * plain pointers into this object, so the destructor takes them back before the members go.
 */
#include "engine/core/packages/SceneRootStandIn.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/Matrix3.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/IEventListener.h"
#include "engine/scene/InstanceEvents.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "platform/Messages.h"

#include <vector>

namespace TolvEngine {

SceneRootStandIn::SceneRootStandIn() = default;

SceneRootStandIn::~SceneRootStandIn() {
    if (m_render) m_render->Hooks().renderScene = nullptr;
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    // Another owner may have put its own library in place since Init; only a pointer to this one
    // is cleared.
    if (registry && registry->GetDefinitions() == m_library.get()) registry->SetDefinitions(nullptr);
    // The instances leave the table before the table goes.
    m_root.reset();
    m_library.reset();
    m_registry.reset();
}

bool SceneRootStandIn::Init() {
    if (!InstanceRegistry::GetInstance()) m_registry = std::make_unique<InstanceRegistry>();
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    RInstanceClass* movieClass = RInstanceClass::Cast(Instance_Movie::GetStaticClass());
    if (!registry->GetDefaultInstanceClass()) registry->SetDefaultInstanceClass(movieClass);
    m_library = std::make_unique<DefinitionLibrary>();
    registry->SetDefinitions(m_library.get());
    m_root = std::make_unique<Instance_Movie>();
    m_root->Init(u"root");
    // The root counts as made only when the registry gives it a valid handle.
    return registry->RegisterInstance(m_root.get()).IsValid();
}

void SceneRootStandIn::AttachRenderer(RenderManager& render) {
    m_render = &render;
    render.Hooks().renderScene = [this](RenderManager& manager) {
        if (!m_root) return;
        Matrix3 letterbox;
        // Elements 0 and 4 scale, 6 and 7 shift: with scale 1.5 and offset 240, logical x 100 is
        // drawn at 100 * 1.5 + 240 = 390.
        letterbox.m[0] = letterbox.m[4] = manager.GetLetterboxScale();
        letterbox.m[6] = float(manager.GetLetterboxOffsetX());
        letterbox.m[7] = float(manager.GetLetterboxOffsetY());
        m_root->Render(letterbox, 1.0f);
    };
}

namespace {
// A listener may take itself off the list while it hears the event.
void Broadcast(Event_Base& event) {
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    if (!registry) return;
    // The event goes to the listeners listed at its start: one taken off by an earlier listener is
    // still called, so it must live until the event is done.
    const std::vector<IEventListener*> listeners = registry->GetEventListeners();
    for (IEventListener* listener : listeners) listener->OnEvent(event);
}
} // namespace

void SceneRootStandIn::SendMouse(int32_t type, int button, uintptr_t flags) {
    Event_Mouse event(type);
    event.button = button;
    event.leftDown = m_held[kMouseLeft];
    event.rightDown = m_held[kMouseRight];
    event.middleDown = m_held[kMouseMiddle];
    event.control = (flags & platform::MK_CONTROL) != 0;
    event.shift = (flags & platform::MK_SHIFT) != 0;
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) {
        event.x = registry->GetMouseX();
        event.y = registry->GetMouseY();
    }
    Broadcast(event);
}

void SceneRootStandIn::SendKey(int32_t type, int virtualKey) {
    Event_Key event(type, uint16_t(virtualKey));
    Broadcast(event);
}

void SceneRootStandIn::OnMouseDown(int button, uintptr_t flags) {
    if (button < 0 || button > 2) return;
    // Set before sending, so the event's own held flags already count this press.
    m_held[button] = true;
    SendMouse(kEventMouseDown, button, flags);
}

void SceneRootStandIn::OnMouseUp(int button, uintptr_t flags) {
    if (button < 0 || button > 2) return;
    m_held[button] = false;
    SendMouse(kEventMouseUp, button, flags);
}

void SceneRootStandIn::OnMouseMove(int x, int y) {
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    if (!registry) return;
    float ux = float(x), uy = float(y);
    // Undoes the drawing transform: with scale 1.5 and offset 240, pixel 390 gives 100, and pixel
    // 90, left of the picture, gives -100. Without a renderer or a positive scale the pixels are
    // used as they are.
    if (m_render && m_render->GetLetterboxScale() > 0) {
        ux = (ux - float(m_render->GetLetterboxOffsetX())) / m_render->GetLetterboxScale();
        uy = (uy - float(m_render->GetLetterboxOffsetY())) / m_render->GetLetterboxScale();
    }
    registry->SetMousePosition(int32_t(ux), int32_t(uy));
}

void SceneRootStandIn::OnKeyDown(int virtualKey) { SendKey(kEventKeyDown, virtualKey); }

void SceneRootStandIn::OnKeyUp(int virtualKey) { SendKey(kEventKeyUp, virtualKey); }

bool SceneRootStandIn::IsButtonHeld(int button) const { return button >= 0 && button <= 2 && m_held[button]; }

} // namespace TolvEngine
