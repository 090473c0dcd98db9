// The nugget base class and the reading, applying and sound lookup of nugget
// lists, plugged into the definitions from a static initialiser.
#include "engine/scene/nuggets/RNuggetBase.h"

#include "engine/core/Log.h"
#include "engine/core/classes/RClass.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/definitions/NuggetList.h"
#include "engine/scene/nuggets/RNuggets.h"

#include <string>

namespace TolvEngine {

TOLV_IMPLEMENT_RCLASS(RNuggetBase, "RNuggetBase", RObject, nullptr)

WString RNuggetBase::Setting(const XmlNode& element, const char16_t* tag) {
    const XmlNode* child = element.FindChild(tag);
    return child ? child->GetText() : WString();
}

namespace {

void ReadNuggetElement(NuggetList& list, const XmlNode& element) {
    for (const XmlNode* child : element.GetChildren()) {
        std::string className = "R";
        className += WideToUtf8(child->GetName());
        // Only creatable nugget kinds, checked before anything is made: other
        // registered classes are skipped like unknown tags.
        const RClass* record = RClass::FindClass(className.c_str());
        RObject* object = record && record->IsDerivedFrom(RNuggetBase::GetStaticClass()) ? record->CreateObject() : nullptr;
        auto* nugget = dynamic_cast<RNuggetBase*>(object);
        if (!nugget) {
            RObject::Delete(object);
            Log(kLogXml, "Nuggets: <%ls> is not a nugget kind; skipped", child->GetName().c_str());
            continue;
        }
        nugget->Read(*child);
        list.GetNuggets().push_back(nugget);
    }
    // The first nugget of the whole list that imposes a class decides; none keeps the earlier one.
    for (RObject* object : list.GetNuggets()) {
        const auto* nugget = dynamic_cast<const RNuggetBase*>(object);
        if (RInstanceClass* c = nugget ? nugget->GetInstanceClass() : nullptr) {
            list.SetInstanceClass(c);
            break;
        }
    }
}

void ApplyEachToInstance(const NuggetList& list, Instance_Base& instance) {
    for (RObject* object : list.GetNuggets())
        if (auto* nugget = dynamic_cast<RNuggetBase*>(object)) nugget->ApplyToInstance(&instance);
}

void ApplyEachAfterCreate(const NuggetList& list, Instance_Base& instance) {
    for (RObject* object : list.GetNuggets())
        if (auto* nugget = dynamic_cast<RNuggetBase*>(object)) nugget->ApplyAfterCreate(&instance);
}

SoundHandle PlayEventSound(const NuggetList& list, const WString& eventName) {
    for (RObject* object : list.GetNuggets()) {
        const auto* sound = dynamic_cast<const RSoundEffectNugget*>(object);
        if (!sound || !EqualsNoCase(sound->eventName, eventName)) continue;
        Audio* audio = Audio::GetInstance();
        return audio ? audio->PlaySound(sound->soundName, false) : SoundHandle();
    }
    return SoundHandle();
}

[[maybe_unused]] const bool s_registered = [] {
    NuggetHooks::read = &ReadNuggetElement;
    NuggetHooks::applyToInstance = &ApplyEachToInstance;
    NuggetHooks::applyAfterCreate = &ApplyEachAfterCreate;
    NuggetHooks::playSound = &PlayEventSound;
    return true;
}();

} // namespace

} // namespace TolvEngine
