#pragma once
// Holds the scene root "root", the definition library and the feed of raw
// input events to the instance registry's listeners while the program has no
// user interface of its own. It draws the tree with the letterbox transform.
// The user interface replaces it as the engine's link and input handler.
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/window/IWindowInputHandler.h"

#include <memory>

namespace TolvEngine {

class InstanceRegistry;
class RenderManager;

class SceneRootStandIn final : public IUserInterfaceLink, public IWindowInputHandler {
public:
    SceneRootStandIn();
    ~SceneRootStandIn();
    SceneRootStandIn(const SceneRootStandIn&) = delete;
    SceneRootStandIn& operator=(const SceneRootStandIn&) = delete;

    // False when the root cannot be made.
    bool Init();
    // The render manager draws the tree from the root each frame.
    void AttachRenderer(RenderManager& render);

    Instance_Movie* GetRootMovie() override { return m_root.get(); }
    DefinitionLibrary* GetDefinitionLibrary() override { return m_library.get(); }

    void OnMouseDown(int button, uintptr_t flags) override;
    void OnMouseUp(int button, uintptr_t flags) override;
    void OnMouseMove(int x, int y) override;
    void OnKeyDown(int virtualKey) override;
    void OnKeyUp(int virtualKey) override;
    void OnChar(char16_t) override {}
    void UpdateHover() override {}
    void OnMouseLeftWindow() override {}
    bool IsButtonHeld(int button) const override;

private:
    void SendMouse(int32_t type, int button, uintptr_t flags);
    void SendKey(int32_t type, int virtualKey);

    // Made only when no registry exists yet.
    std::unique_ptr<InstanceRegistry> m_registry;
    std::unique_ptr<DefinitionLibrary> m_library;
    std::unique_ptr<Instance_Movie> m_root;
    RenderManager* m_render = nullptr;
    bool m_held[3] = {false, false, false};
};

} // namespace TolvEngine
