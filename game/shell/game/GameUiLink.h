#pragma once
// What the game object asks of the parts of the program that are not its
// own: the user interface (scene root, virtual screen, definitions), the
// screen manager and its widgets, image videos, package loading and the book
// of locations. Every operation of the default link does nothing and answers
// "none" (the user interface, packages and bars go to the engine when there is
// one), so the game runs (waiting in its splash state) until the program
// installs a link to the real classes. The game calls its boards directly.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {
class DefinitionLibrary;
class IImageSource;
class Instance_Movie;
} // namespace TolvEngine

class MapScreen;

class GameUiLink {
public:
    virtual ~GameUiLink() = default;

    // The user interface.
    // The engine's, when it has a user interface; else none.
    virtual TolvEngine::Instance_Movie* GetRoot();
    virtual TolvEngine::DefinitionLibrary* GetDefinitionLibrary();
    virtual float GetVirtualWidth() const { return 1024.0f; }
    virtual float GetVirtualHeight() const { return 768.0f; }

    // Packages and the display.
    // Through the engine; without one nothing is loaded and the answer is true.
    virtual bool LoadPackage(const TolvEngine::WString& group, const TolvEngine::WString& folder,
                             bool checkReferences, bool sourcesOnly);
    virtual void UpdateWidescreenBars();

    // The screen manager and its screens.
    // The dialog layer "_dialogs" has been loaded.
    virtual bool IsDialogLayerLoaded() const { return false; }
    virtual TolvEngine::InstanceHandle GetOrCreateScreen(const TolvEngine::WString& /*name*/,
                                                         const TolvEngine::WString& /*definition*/, bool /*open*/,
                                                         bool /*modal*/) {
        return {};
    }
    virtual TolvEngine::InstanceHandle FindOpenScreen(const TolvEngine::WString& /*name*/) { return {}; }
    virtual void CloseModalScreens() {}
    virtual void Close(const TolvEngine::InstanceHandle& /*screen*/, bool /*accepted*/) {}
    virtual void CenterInArea(const TolvEngine::InstanceHandle& /*screen*/, float /*x*/, float /*y*/) {}
    // Tells the main menu whether a scene opened it.
    virtual void SetOpenedFromScene(const TolvEngine::InstanceHandle& /*mainMenu*/, bool /*fromScene*/) {}

    // Widgets.
    virtual TolvEngine::InstanceHandle FindComponentByName(const TolvEngine::InstanceHandle& /*below*/,
                                                           const TolvEngine::WString& /*name*/) {
        return {};
    }
    virtual bool HasFocus(const TolvEngine::InstanceHandle& /*component*/) { return false; }
    // Tells the component's focus listener to take the focus.
    virtual void SetFocus(const TolvEngine::InstanceHandle& /*component*/) {}
    virtual void SetEnabled(const TolvEngine::InstanceHandle& /*component*/, bool /*enabled*/) {}

    // Image videos: replaces the image's video source by one made from the
    // files and returns it (owned by the image); null when none can be made.
    virtual TolvEngine::IImageSource* ReplaceMovieVideo(const TolvEngine::InstanceHandle& /*image*/,
                                                        const TolvEngine::WString& /*colourFile*/,
                                                        const TolvEngine::WString& /*alphaFile*/) {
        return nullptr;
    }

    // The book of locations.
    // The screen as a book, or null when it is none.
    virtual MapScreen* AsMapScreen(const TolvEngine::InstanceHandle& /*screen*/) { return nullptr; }
    virtual TolvEngine::InstanceHandle GetInstance(MapScreen* /*book*/) { return {}; }
    virtual void RegisterConsoleCommands(MapScreen* /*book*/, bool /*on*/) {}
    virtual int32_t GetState(MapScreen* /*book*/) { return -1; }
    virtual void SetState(MapScreen* /*book*/, int32_t /*state*/) {}
    virtual void Update(MapScreen* /*book*/) {}
    virtual void EnsureProfileGameData(MapScreen* /*book*/) {}
};

// The installed link, or the default one.
GameUiLink& GetGameUiLink();
// Null restores the default; the caller keeps ownership.
void SetGameUiLink(GameUiLink* link);
