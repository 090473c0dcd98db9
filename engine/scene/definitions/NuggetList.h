#pragma once
// The nuggets a definition (or a movie definition's child record) carries and
// the instance class they impose. The nugget kinds plug their reading,
// applying and sound lookup in through NuggetHooks; until they do, a
// "Nuggets" element adds nothing and nothing is applied.
#include "engine/core/WString.h"
#include "engine/render/audio/SoundHandle.h"

#include <vector>

namespace TolvEngine {

class Instance_Base;
class RInstanceClass;
class RObject;
class XmlNode;

class NuggetList {
public:
    NuggetList() = default;
    ~NuggetList() { Clear(); }
    NuggetList(const NuggetList&) = delete;
    NuggetList& operator=(const NuggetList&) = delete;

    // Deletes every nugget; the imposed class stays.
    void Clear();
    std::vector<RObject*>& GetNuggets() { return m_nuggets; }
    const std::vector<RObject*>& GetNuggets() const { return m_nuggets; }
    RInstanceClass* GetInstanceClass() const { return m_instanceClass; }
    void SetInstanceClass(RInstanceClass* c) { m_instanceClass = c; }

private:
    std::vector<RObject*> m_nuggets;
    RInstanceClass* m_instanceClass = nullptr;
};

struct NuggetHooks {
    // Appends the nuggets of one "Nuggets" element and updates the imposed class.
    using Reader = void (*)(NuggetList& list, const XmlNode& element);
    // Each nugget's operation in list order: on a new instance, and after a
    // movie's timeline has made its children.
    using Applier = void (*)(const NuggetList& list, Instance_Base& instance);
    // The first sound-effect nugget for the event (ignoring case), played.
    using SoundPlayer = SoundHandle (*)(const NuggetList& list, const WString& eventName);

    static inline Reader read = nullptr;
    static inline Applier applyToInstance = nullptr;
    static inline Applier applyAfterCreate = nullptr;
    static inline SoundPlayer playSound = nullptr;
};

// False only without an element.
bool ReadNuggets(NuggetList& list, const XmlNode* element);
void ApplyNuggetsToInstance(const NuggetList& list, Instance_Base* instance);
void ApplyNuggetsAfterCreate(const NuggetList& list, Instance_Base* instance);
SoundHandle PlayNuggetListSound(const NuggetList& list, const WString& eventName);

} // namespace TolvEngine
