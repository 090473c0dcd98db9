/*
 * Looks up panel parts through handles and changes or measures them. Each call resolves its handle
 * again with GetMovie and keeps nothing between calls, so a part that has gone simply yields no
 * effect, an empty handle, false or 0.
 */
#include "game/scenes/panels/PanelParts.h"

#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <string>

using namespace TolvEngine;

namespace panelparts {

void Show(const InstanceHandle& part, bool shown) {
    if (Instance_Base* instance = part.GetMovie<Instance_Base>()) instance->SetVisible(shown);
}

void ShowWithInput(const InstanceHandle& part, bool shown) {
    if (Instance_Base* instance = part.GetMovie<Instance_Base>()) {
        instance->SetVisible(shown);
        instance->SetInputEnabled(shown);
    }
}

void ShowFrame(const InstanceHandle& part, int32_t frame) {
    if (Instance_Movie* movie = part.GetMovie<Instance_Movie>()) movie->SetFrame(frame);
}

bool SetText(const InstanceHandle& part, const WString& text) {
    auto* shown = part.GetMovie<Instance_Text>();
    if (!shown) return false;
    shown->SetText(text);
    return true;
}

WString Decimal(int64_t value) { return Utf8ToWide(std::to_string(value)); }

// The movie itself is not tested, only what lies below it. A removed child is skipped along with
// its whole subtree. A child's subtree is searched before its next sibling: with children a
// (holding x) and x, the x inside a is returned.
InstanceHandle FindDescendant(const InstanceHandle& movie, const WString& name) {
    const auto* parent = movie.GetMovie<Instance_Movie>();
    if (!parent) return {};
    for (Instance_Base* child : parent->Children()) {
        if (!child || child->IsRemoved()) continue;
        if (child->GetName() == name) return child->GetHandle();
        if (auto* sub = dynamic_cast<Instance_Movie*>(child)) {
            const InstanceHandle found = FindDescendant(sub->GetMovieHandle(), name);
            if (found.IsValid()) return found;
        }
    }
    return {};
}

InstanceHandle TextChild(const InstanceHandle& movie, const WString& path) {
    const auto* parent = movie.GetMovie<Instance_Movie>();
    return parent ? parent->GetChildByName(path).AsText() : InstanceHandle();
}

// Measuring changes the part: the text is set first because the size is read from what the part
// then shows, and it stays set afterwards.
int32_t RenderedWidth(const InstanceHandle& text, const WString& shown) {
    auto* part = text.GetMovie<Instance_Text>();
    if (!part) return 0;
    part->SetText(shown);
    return part->GetRenderSize().width;
}

} // namespace panelparts
