/*
 * Links and unlinks particle records through their own fields, so no call allocates. A record has
 * a single pair of links and must leave its present list through Remove before it is pushed onto
 * another.
 */
#include "engine/scene/particles/Particle.h"

namespace TolvEngine {

void ParticleList::PushBack(Particle* p) {
    p->prev = m_last;
    p->next = nullptr;
    if (m_last) m_last->next = p;
    else m_first = p;
    m_last = p;
    p->list = this;
    ++m_count;
}

void ParticleList::PushFront(Particle* p) {
    p->prev = nullptr;
    p->next = m_first;
    if (m_first) m_first->prev = p;
    else m_last = p;
    m_first = p;
    p->list = this;
    ++m_count;
}

void ParticleList::Remove(Particle* p) {
    if (p->prev) p->prev->next = p->next;
    else m_first = p->next;
    if (p->next) p->next->prev = p->prev;
    else m_last = p->prev;
    p->prev = p->next = nullptr;
    p->list = nullptr;
    --m_count;
}

} // namespace TolvEngine
