/*
 * Carries the game's requests about screens, widgets and image videos over to the engine's
 * objects. A handle is resolved, or a manager fetched, afresh on each call, so nothing is cached
 * here. Where that yields null, an action does nothing and a query returns an empty handle, false
 * or null; only the two size queries fall back to GameUiLink instead.
 */
#include "game/shell/game/EngineUiLink.h"

#include "engine/scene/instances/Instance_Image.h"
#include "engine/ui/input/UserInterface.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Component.h"
#include "game/shell/dialogs/MainMenuDialog.h"

using namespace TolvEngine;

void EngineUiLink::SetOpenedFromScene(const InstanceHandle& mainMenu, bool fromScene) {
    if (auto* dialog = dynamic_cast<MainMenuDialog*>(mainMenu.GetMovie<Instance_Base>())) dialog->SetFromScene(fromScene);
}

namespace {

Screen* ScreenOf(const InstanceHandle& handle) { return handle.GetMovie<Screen>(); }
Component* ComponentOf(const InstanceHandle& handle) { return handle.GetMovie<Component>(); }

// The widget lookup's order: the movie's own children first, then below each in turn.
Component* FindComponentBelow(const Instance_Movie& movie, const WString& name) {
    // Direct children are compared before any descent, so a match here wins over one nested inside
    // an earlier sibling.
    for (Instance_Base* child : movie.Children())
        if (auto* component = dynamic_cast<Component*>(child); component && component->GetName() == name)
            return component;
    // Plain movies are searched too, not just components. The first hit ends the search, so a deep
    // match under the first child beats a shallower one under the second.
    for (Instance_Base* child : movie.Children())
        if (auto* childMovie = dynamic_cast<Instance_Movie*>(child))
            if (Component* found = FindComponentBelow(*childMovie, name)) return found;
    return nullptr;
}

} // namespace

float EngineUiLink::GetVirtualWidth() const {
    const UserInterface* ui = UserInterface::GetInstance();
    return ui ? float(ui->GetLogicalScreenWidth()) : GameUiLink::GetVirtualWidth();
}

float EngineUiLink::GetVirtualHeight() const {
    const UserInterface* ui = UserInterface::GetInstance();
    return ui ? float(ui->GetLogicalScreenHeight()) : GameUiLink::GetVirtualHeight();
}

bool EngineUiLink::IsDialogLayerLoaded() const {
    const _ScreenMgr* manager = _ScreenMgr::GetInstance();
    // The manager can exist before its dialog layer does; Game stays in the splash state until
    // both are there.
    return manager && manager->GetDialogs().IsValid();
}

InstanceHandle EngineUiLink::GetOrCreateScreen(const WString& name, const WString& definition, bool open,
                                               bool modal) {
    _ScreenMgr* manager = _ScreenMgr::GetInstance();
    if (!manager) return {};
    // The engine takes the definition first and the name second, the reverse of this method's
    // parameters.
    return manager->GetOrCreateScreen(definition.empty() ? name : definition, name, open, modal);
}

InstanceHandle EngineUiLink::FindOpenScreen(const WString& name) {
    _ScreenMgr* manager = _ScreenMgr::GetInstance();
    Screen* screen = manager ? manager->FindOpenScreen(name) : nullptr;
    // An empty handle means that no such screen is open, so callers test IsValid before closing
    // it.
    return screen ? screen->GetMovieHandle() : InstanceHandle();
}

void EngineUiLink::CloseModalScreens() {
    if (_ScreenMgr* manager = _ScreenMgr::GetInstance()) manager->CloseModalScreens();
}

void EngineUiLink::Close(const InstanceHandle& screen, bool accepted) {
    if (Screen* s = ScreenOf(screen)) s->Close(accepted);
}

void EngineUiLink::CenterInArea(const InstanceHandle& screen, float x, float y) {
    if (Screen* s = ScreenOf(screen)) s->CenterInArea(x, y);
}

InstanceHandle EngineUiLink::FindComponentByName(const InstanceHandle& below, const WString& name) {
    const Instance_Movie* movie = below.GetMovie<Instance_Movie>();
    Component* found = movie ? FindComponentBelow(*movie, name) : nullptr;
    return found ? found->GetMovieHandle() : InstanceHandle();
}

bool EngineUiLink::HasFocus(const InstanceHandle& component) {
    Component* c = ComponentOf(component);
    return c && c->HasFocus();
}

void EngineUiLink::SetFocus(const InstanceHandle& component) {
    // The component is its own focus listener.
    if (Component* c = ComponentOf(component)) c->OnFocusChanged(true);
}

void EngineUiLink::SetEnabled(const InstanceHandle& component, bool enabled) {
    if (Component* c = ComponentOf(component)) c->SetEnabled(enabled);
}

IImageSource* EngineUiLink::ReplaceMovieVideo(const InstanceHandle& image, const WString& colourFile,
                                              const WString& alphaFile) {
    auto* picture = image.GetMovie<Instance_Image>();
    // On null the game has no intro video to wait for, and the intro state's next update ends it.
    return picture ? picture->ReplaceMovieVideo(colourFile, alphaFile) : nullptr;
}
