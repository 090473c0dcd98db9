/*
 * Gives scene instances their handles, takes them back, and keeps the lists and hooks that the
 * tree shares. The handler, bookmark and listener lists hold an entry at most once, because adding
 * looks for it first. They store handles or borrowed pointers, and unregistering an instance does
 * not take it off them.
 */
#include "engine/scene/instances/InstanceRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/instances/IInstanceCanvas.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <algorithm>

namespace TolvEngine {

InstanceRegistry::InstanceRegistry() : m_defaultClass(RInstanceClass::Cast(Instance_Movie::GetStaticClass())) {}

InstanceRegistry::~InstanceRegistry() = default;

InstanceHandle InstanceRegistry::RegisterInstance(Instance_Base* instance) {
    if (!instance) return InstanceHandle();
    // Entered as the handle interface: handles resolve through it.
    const InstanceHandle handle = m_table.Add(static_cast<IHandleTarget*>(instance), kHandleKindInstance);
    ++m_registered;
    // The instance keeps the handle and later gives it back through Detach or its destructor.
    instance->SetOwnHandle(handle);
    return handle;
}

void InstanceRegistry::UnregisterInstance(const InstanceHandle& handle) {
    // Both Detach and the destructor can arrive with the same handle, so this test guards the
    // count as well as the table. Handles of other tables are refused.
    if (!handle.IsValid() || handle.GetTable() != &m_table) return;
    m_table.Remove(handle);
    --m_registered;
}

RInstanceClass* InstanceRegistry::GetEffectInstanceClass() const {
    // While no class is set, the name is looked up again on each call.
    return m_effectClass ? m_effectClass : RInstanceClass::Cast(RClass::FindClass("Instance_Effect"));
}

std::unique_ptr<IInstanceCanvas> InstanceRegistry::MakeCanvas() const {
    // Calling an empty std::function would throw, so a missing factory is answered with null.
    return m_canvasFactory ? m_canvasFactory() : nullptr;
}

void InstanceRegistry::AddGlobalHandler(const InstanceHandle& movie) {
    if (std::find(m_globalHandlers.begin(), m_globalHandlers.end(), movie) == m_globalHandlers.end())
        m_globalHandlers.push_back(movie);
}

void InstanceRegistry::RemoveGlobalHandler(const InstanceHandle& movie) {
    auto it = std::find(m_globalHandlers.begin(), m_globalHandlers.end(), movie);
    if (it != m_globalHandlers.end()) m_globalHandlers.erase(it);
}

void InstanceRegistry::SetBookmarked(const InstanceHandle& handle, bool on) {
    auto it = std::find(m_bookmarks.begin(), m_bookmarks.end(), handle);
    if (on && it == m_bookmarks.end()) m_bookmarks.push_back(handle);
    if (!on && it != m_bookmarks.end()) m_bookmarks.erase(it);
}

void InstanceRegistry::AddEventListener(IEventListener* listener) {
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void InstanceRegistry::RemoveEventListener(IEventListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void InstanceRegistry::Print(const WString& line) const {
    // The text goes in as an argument, not as the format, so a percent sign in it prints as it is.
    if (m_print) m_print(line);
    else Log(kLogInstances, "%s", WideToUtf8(line).c_str());
}

} // namespace TolvEngine
