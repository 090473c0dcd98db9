/*
 * Resolves handles to the pieces of a panel and shows, fills, finds or measures them. The bodies
 * match those in the panelparts namespace, so a change made here does not reach the callers of
 * that one. No state is kept between calls.
 */
#include "game/scenes/panels/PanelPieces.h"

#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <string>

using namespace TolvEngine;

namespace panelpieces {

void Show(const InstanceHandle& piece, bool shown) {
    if (Instance_Base* instance = piece.GetMovie<Instance_Base>()) instance->SetVisible(shown);
}

// Visibility and input are switched together, so a piece hidden this way stops taking input as
// well; Show leaves input as it was.
void ShowWithInput(const InstanceHandle& piece, bool shown) {
    if (Instance_Base* instance = piece.GetMovie<Instance_Base>()) {
        instance->SetVisible(shown);
        instance->SetInputEnabled(shown);
    }
}

void ShowFrame(const InstanceHandle& piece, int32_t frame) {
    if (Instance_Movie* movie = piece.GetMovie<Instance_Movie>()) movie->SetFrame(frame);
}

bool SetText(const InstanceHandle& piece, const WString& text) {
    auto* shown = piece.GetMovie<Instance_Text>();
    if (!shown) return false;
    shown->SetText(text);
    return true;
}

WString Decimal(int64_t value) { return Utf8ToWide(std::to_string(value)); }

// The recursion returns the first valid match and stops there, so later pieces of the same name
// are not reached. An empty handle means no match, or that the start is not a movie.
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

// The piece keeps the measured text, so a caller that tries several texts must set the final one
// last.
int32_t RenderedWidth(const InstanceHandle& text, const WString& shown) {
    auto* piece = text.GetMovie<Instance_Text>();
    if (!piece) return 0;
    piece->SetText(shown);
    return piece->GetRenderSize().width;
}

} // namespace panelpieces
