/*
 * Forwards nugget reading, applying and sound playing to the function pointers in NuggetHooks,
 * with a harmless default while a pointer is unset, and deletes the nuggets a list owns.
 */
#include "engine/scene/definitions/NuggetList.h"

#include "engine/core/classes/RObject.h"

namespace TolvEngine {

void NuggetList::Clear() {
    for (RObject* nugget : m_nuggets) RObject::Delete(nugget);
    // Emptying the list keeps the destructor, which calls Clear again, from deleting the same
    // nuggets twice.
    m_nuggets.clear();
}

bool ReadNuggets(NuggetList& list, const XmlNode* element) {
    if (!element) return false;
    if (NuggetHooks::read) NuggetHooks::read(list, *element);
    return true;
}

void ApplyNuggetsToInstance(const NuggetList& list, Instance_Base* instance) {
    if (instance && NuggetHooks::applyToInstance) NuggetHooks::applyToInstance(list, *instance);
}

void ApplyNuggetsAfterCreate(const NuggetList& list, Instance_Base* instance) {
    if (instance && NuggetHooks::applyAfterCreate) NuggetHooks::applyAfterCreate(list, *instance);
}

SoundHandle PlayNuggetListSound(const NuggetList& list, const WString& eventName) {
    return NuggetHooks::playSound ? NuggetHooks::playSound(list, eventName) : SoundHandle();
}

} // namespace TolvEngine
