#include "game/shell/book/BookLookup.h"

#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/Container.h"

using namespace TolvEngine;

namespace {

Component* FindInComponents(const Container& container, const WString& name) {
    for (Component* c : container.GetChildComponents())
        if (c->GetName() == name) return c;
    for (Component* c : container.GetChildComponents())
        if (auto* inner = dynamic_cast<Container*>(c))
            if (Component* found = FindInComponents(*inner, name)) return found;
    return nullptr;
}

Instance_Base* FindDescendant(const Instance_Movie& movie, const WString& name) {
    for (Instance_Base* child : movie.Children())
        if (!child->IsRemoved() && child->GetName() == name) return child;
    for (Instance_Base* child : movie.Children())
        if (auto* inner = dynamic_cast<Instance_Movie*>(child))
            if (!child->IsRemoved())
                if (Instance_Base* found = FindDescendant(*inner, name)) return found;
    return nullptr;
}

} // namespace

InstanceHandle FindComponentByName(Instance_Base* below, const WString& name) {
    auto* container = dynamic_cast<Container*>(below);
    Component* found = container ? FindInComponents(*container, name) : nullptr;
    return found ? found->GetHandle() : InstanceHandle();
}

InstanceHandle FindNamed(Instance_Base* below, const WString& name) {
    InstanceHandle found = FindComponentByName(below, name);
    if (found.IsValid()) return found;
    auto* movie = dynamic_cast<Instance_Movie*>(below);
    Instance_Base* instance = movie ? FindDescendant(*movie, name) : nullptr;
    return instance ? instance->GetHandle() : InstanceHandle();
}

Instance_Base* FirstChild(Instance_Base* instance) {
    auto* movie = dynamic_cast<Instance_Movie*>(instance);
    if (!movie) return nullptr;
    for (Instance_Base* child : movie->Children())
        if (!child->IsRemoved()) return child;
    return nullptr;
}

void PlayBookSound(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}
