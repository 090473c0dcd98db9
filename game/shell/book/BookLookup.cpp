/*
 * Finds named parts inside the book's movies and offers small actions on them by handle. FindNamed
 * joins two searches, first among components and then through the plain instance tree. The actions
 * look the part up again on each call and quietly do nothing if it is gone or of another type, so
 * callers need not check.
 */
#include "game/shell/book/BookLookup.h"

#include "engine/render/audio/Audio.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/Container.h"
#include "game/shell/hud/WidgetLookups.h"

using namespace TolvEngine;

namespace {

Instance_Base* FindDescendant(const Instance_Movie& movie, const WString& name) {
    // All direct children are compared before any is entered, so a near match wins over a deeper
    // one. Below that the search goes child by child, and removed instances are passed over
    // together with all they contain.
    for (Instance_Base* child : movie.Children())
        if (!child->IsRemoved() && child->GetName() == name) return child;
    for (Instance_Base* child : movie.Children())
        if (auto* inner = dynamic_cast<Instance_Movie*>(child))
            if (!child->IsRemoved())
                if (Instance_Base* found = FindDescendant(*inner, name)) return found;
    return nullptr;
}

} // namespace

// A null or non-component start fails the cast and gives an empty handle.
InstanceHandle FindComponentByName(Instance_Base* below, const WString& name) {
    auto* component = dynamic_cast<Component*>(below);
    return component ? FindComponentByName(*component, name) : InstanceHandle();
}

InstanceHandle FindNamed(Instance_Base* below, const WString& name) {
    InstanceHandle found = FindComponentByName(below, name);
    if (found.IsValid()) return found;
    auto* movie = dynamic_cast<Instance_Movie*>(below);
    Instance_Base* instance = movie ? FindDescendant(*movie, name) : nullptr;
    return instance ? instance->GetHandle() : InstanceHandle();
}

// Null for an instance that is no movie, or whose children are all removed.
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

Instance_Movie* PartMovie(const InstanceHandle& part) { return part.GetMovie<Instance_Movie>(); }

void ShowPart(const InstanceHandle& part, bool visible) {
    if (Instance_Base* instance = part.GetMovie<Instance_Base>()) instance->SetVisible(visible);
}

void SetPartFrame(const InstanceHandle& part, int32_t frame) {
    if (Instance_Movie* movie = PartMovie(part)) movie->SetFrame(frame);
}

void EnablePart(const InstanceHandle& part, bool enabled) {
    if (Component* component = part.GetMovie<Component>()) component->SetEnabled(enabled);
}

void AddPartAsGlobalHandler(const InstanceHandle& part) {
    if (Component* component = part.GetMovie<Component>()) component->AddBoundsAsGlobalHandler();
}

namespace {

// Goes depth first in child order, so a text nested in an early child is found before one standing
// directly beside that child.
const Instance_Text* FirstText(Instance_Base* instance) {
    if (auto* text = dynamic_cast<Instance_Text*>(instance)) return text;
    if (auto* movie = dynamic_cast<Instance_Movie*>(instance))
        for (Instance_Base* child : movie->Children())
            if (const Instance_Text* text = child->IsRemoved() ? nullptr : FirstText(child)) return text;
    return nullptr;
}

} // namespace

// Gives an empty string both when the part holds no text instance and when its text is empty.
WString TypedText(const InstanceHandle& part) {
    const Instance_Text* text = FirstText(part.GetMovie<Instance_Base>());
    return text ? text->GetDisplayText() : WString();
}
