#pragma once
// Resource nuggets: small settings read from a definition's (or a movie
// record's) "Nuggets" element and created by class name ("R" + the element's
// tag). They act on each instance made from their definition, once right
// after creation and again each time a movie's timeline has made children.
#include "engine/core/WString.h"
#include "engine/core/classes/RObject.h"

namespace TolvEngine {

class Instance_Base;
class RInstanceClass;
class XmlNode;

class RNuggetBase : public RObject {
    TOLV_DECLARE_RCLASS(RNuggetBase)

public:
    // The instance class this nugget imposes on its definition's instances; none here.
    virtual RInstanceClass* GetInstanceClass() const { return nullptr; }
    // Reads the settings (child elements holding their values as text); the
    // caller keeps the nugget whatever this returns.
    virtual bool Read(const XmlNode& element) = 0;
    virtual void ApplyToInstance(Instance_Base* instance) { (void)instance; }
    virtual void ApplyAfterCreate(Instance_Base* instance) { (void)instance; }

protected:
    // The text of the setting element of that tag (exact case); empty when missing.
    static WString Setting(const XmlNode& element, const char16_t* tag);
};

} // namespace TolvEngine
