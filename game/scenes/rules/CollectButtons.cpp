/*
 * Appends the buttons among a container's child components to the caller's list, without clearing
 * it or searching inside the children.
 */
#include "game/scenes/rules/CollectButtons.h"

#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Container.h"

using namespace TolvEngine;

void CollectButtons(std::vector<Button*>& out, const Container& container) {
    for (Component* component : container.GetChildComponents())
        if (auto* button = dynamic_cast<Button*>(component)) out.push_back(button);
}
