/*
 * Builds a definition from its XML element, choosing the class by type, and keeps the definition's
 * own nuggets.
 */
#include "engine/scene/definitions/Definition_Base.h"

#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/definitions/Definition_Movie.h"

#include <memory>

namespace TolvEngine {

// Nuggets for a named instance are ignored here; a derived class has to override this to use them.
void Definition_Base::AddNuggets(const XmlNode& nuggets, const WString& instanceName) {
    if (instanceName.empty()) ReadNuggets(m_nuggets, &nuggets);
}

void Definition_Base::ClearNuggets() { m_nuggets.Clear(); }

Definition_Base* CreateDefinitionFromXml(const XmlNode& element, DefinitionLibrary* library) {
    const WString* type = element.FindAttribute(u"type");
    const WString* name = element.FindAttribute(u"name");
    if (!type || !name) return nullptr;
    std::unique_ptr<Definition_Base> definition;
    if (EqualsNoCase(*type, u"movie")) {
        definition = std::make_unique<Definition_Movie>();
        definition->SetKind(kDefinitionMovie);
    } else if (EqualsNoCase(*type, u"image")) {
        definition = std::make_unique<Definition_Image>();
        definition->SetKind(kDefinitionImage);
    } else {
        return nullptr;
    }
    // Name and library are set before Read, so Read can already use them. If it fails, the
    // unique_ptr deletes the definition; on success the caller takes ownership.
    definition->SetName(*name);
    definition->SetLibrary(library);
    if (!definition->Read(element)) return nullptr;
    return definition.release();
}

} // namespace TolvEngine
