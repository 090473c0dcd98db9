/*
 * Finds widgets by component name or by child path, and narrows a movie to a bitmap number when
 * its class allows.
 */
#include "game/shell/hud/WidgetLookups.h"

#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "engine/ui/widgets/Container.h"

using namespace TolvEngine;

InstanceHandle FindComponentByName(const Component& component, const WString& name) {
    const auto* container = dynamic_cast<const Container*>(&component);
    if (!container) return InstanceHandle();
    const std::vector<Component*>& children = container->GetChildComponents();
    // Direct children are compared before a subtree is entered, so they win over deeper matches;
    // the starting component itself is not compared.
    for (const Component* child : children)
        if (child->GetName() == name) return child->GetMovieHandle();
    for (const Component* child : children) {
        const InstanceHandle found = FindComponentByName(*child, name);
        if (found.IsValid()) return found;
    }
    return InstanceHandle();
}

InstanceHandle FindChildHandle(const InstanceHandle& handle, const char16_t* path) {
    return handle.GetChildByName(path);
}

BitmapNumber* AsBitmapNumber(Instance_Movie* movie) {
    // The class check is what makes the static_cast valid.
    return movie && movie->IsKindOf(BitmapNumber::GetStaticClass()) ? static_cast<BitmapNumber*>(movie) : nullptr;
}
