#pragma once
// The game's link to the engine's user interface: the screen manager and its
// screens, the widgets and image videos are the engine's own classes. The
// book and board operations keep the defaults of GameUiLink.
#include "game/shell/game/GameUiLink.h"

class EngineUiLink : public GameUiLink {
public:
    float GetVirtualWidth() const override;
    float GetVirtualHeight() const override;

    bool IsDialogLayerLoaded() const override;
    // A screen without a definition of its own is built from its name's.
    TolvEngine::InstanceHandle GetOrCreateScreen(const TolvEngine::WString& name,
                                                 const TolvEngine::WString& definition, bool open,
                                                 bool modal) override;
    TolvEngine::InstanceHandle FindOpenScreen(const TolvEngine::WString& name) override;
    void CloseModalScreens() override;
    void Close(const TolvEngine::InstanceHandle& screen, bool accepted) override;
    void CenterInArea(const TolvEngine::InstanceHandle& screen, float x, float y) override;
    void SetOpenedFromScene(const TolvEngine::InstanceHandle& mainMenu, bool fromScene) override;
    using GameUiLink::Close;

    // Depth first below the instance: the first component of that name.
    TolvEngine::InstanceHandle FindComponentByName(const TolvEngine::InstanceHandle& below,
                                                   const TolvEngine::WString& name) override;
    bool HasFocus(const TolvEngine::InstanceHandle& component) override;
    void SetFocus(const TolvEngine::InstanceHandle& component) override;
    void SetEnabled(const TolvEngine::InstanceHandle& component, bool enabled) override;

    TolvEngine::IImageSource* ReplaceMovieVideo(const TolvEngine::InstanceHandle& image,
                                                const TolvEngine::WString& colourFile,
                                                const TolvEngine::WString& alphaFile) override;
};
