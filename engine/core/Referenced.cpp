/*
 * Deletes an object once its strong count is zero and divides the freeing of its weak block: the
 * destructor frees it when no holder is left, otherwise the last ReleaseWeakRef does.
 */
#include "engine/core/Referenced.h"

namespace TolvEngine {

bool Referenced::DeleteIfUnreferenced() {
    if (m_refCount != 0) return false;
    // No member may be touched after this.
    delete this;
    return true;
}

Referenced::~Referenced() {
    if (!m_weak) return;
    m_weak->object = nullptr;
    if (m_weak->holders == 0) delete m_weak;
}

void Referenced::GetWeakRef(Referenced* object, WeakRefBlock** out) {
    if (!object) {
        *out = nullptr;
        return;
    }
    if (!object->m_weak) object->m_weak = new WeakRefBlock{object, 0};
    ++object->m_weak->holders;
    *out = object->m_weak;
}

void Referenced::ReleaseWeakRef(WeakRefBlock** block) {
    WeakRefBlock* b = *block;
    if (!b) return;
    *block = nullptr;
    if (--b->holders == 0 && !b->object) delete b;
}

} // namespace TolvEngine
