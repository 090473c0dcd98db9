/*
 * Enters the object into the render manager's list on construction and removes it on destruction,
 * unless the manager went first and cleared m_manager.
 */
#include "engine/render/RenderEventSubscriber.h"

#include "engine/render/RenderManager.h"

#include <algorithm>

namespace TolvEngine {

RenderEventSubscriber::RenderEventSubscriber() {
    if (RenderManager* manager = RenderManager::GetInstance()) {
        manager->m_subscribers.push_back(this);
        m_manager = manager;
    }
}

RenderEventSubscriber::~RenderEventSubscriber() {
    if (m_manager) std::erase(m_manager->m_subscribers, this);
}

} // namespace TolvEngine
