#pragma once
// The input dispatcher: owns the scene tree's root movie "root", the instance
// registry (the table of instance handles and the lists the tree shares), the
// developer console and the definition library, and turns the window's mouse
// and keyboard messages into events of scene instances: a hover pass hit-tests
// the tree from the root, the hovered movies' handlers and script tables get
// the mouse events, the global handlers get the keys, and raw listeners see
// every key and button before any instance does.
//
// The hover state changes only on mouse input (moves, presses, releases,
// leaving the window): nothing refreshes it per frame.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/console/IConsoleHandler.h"
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/script/LuaBaseSubclass.h"
#include "engine/core/window/IWindowInputHandler.h"
#include "engine/scene/InstanceEvents.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/scene/instances/InstanceRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {

class Console;
class DefinitionLibrary;
class EngineManager;
class IEventListener;
class Instance_Movie;
class RClass;
class RInstanceClass;

// Window position to UI coordinates: (screen - window corner + frame corner
// - letterbox offset) / scale, truncated toward zero. The frame corner is the
// (negative) left and top of the window frame around the client area.
int32_t MapScreenToUI(int32_t screen, int32_t windowCorner, int32_t frameCorner, int32_t offset, float scale);

class UserInterface : public IConsoleHandler,
                      public Singleton<UserInterface>,
                      public LuaSubclass,
                      public IWindowInputHandler,
                      public IUserInterfaceLink {
    TOLV_DECLARE_RCLASS(UserInterface)
    TOLV_DECLARE_LUA_CLASS(UserInterface)

public:
    static constexpr int kButtonCount = 3;

    // A default class that does not derive from Instance_Movie gives way to Instance_Movie.
    UserInterface(EngineManager* application, const RClass* defaultMovieClass);
    ~UserInterface() override;

    // The root, the script global "g_UserInterface", the console and the
    // definition library. Always true.
    bool Init();

    InstanceHandle RegisterInstance(Instance_Base* instance) { return m_registry.RegisterInstance(instance); }
    void AddEventListener(IEventListener* listener) { m_registry.AddEventListener(listener); }
    void RemoveEventListener(IEventListener* listener) { m_registry.RemoveEventListener(listener); }
    // No removal: stale handles are dropped when a key event meets them.
    void AddGlobalHandler(const InstanceHandle& handle) { m_registry.AddGlobalHandler(handle); }
    // The instance browser's bookmarks.
    void SetHandleListed(const InstanceHandle& handle, bool listed) { m_registry.SetBookmarked(handle, listed); }

    // From the window's messages. Buttons are 0 left, 1 right, 2 middle; flags
    // are the key flags (8 control, 4 shift); extra goes on to the console only.
    void OnChar(char16_t character) override;
    void OnKeyDown(int keyCode) override;
    void OnKeyUp(int keyCode) override;
    void OnMouseDown(int button, uintptr_t flags, int32_t extra);
    void OnMouseDown(int button, uintptr_t flags) override { OnMouseDown(button, flags, 0); }
    void OnMouseUp(int button, uintptr_t flags) override;
    // Client coordinates of the window.
    void OnMouseMove(int clientX, int clientY) override;
    // One hover pass; with clear set nothing is hit, so every hovered instance is left.
    void UpdateHover(bool clear);
    // The window's call when the pointer left the client area.
    void UpdateHover() override { UpdateHover(true); }
    void OnMouseLeftWindow() override;
    bool IsButtonHeld(int button) const override;

    // Screen position to UI coordinates through the window frame and the letterbox.
    void ScreenToUI(int32_t screenX, int32_t screenY, int32_t& uiX, int32_t& uiY) const;

    // Draws the tree with the letterbox transform; the render manager calls it inside its scene.
    void Render();
    // Recreates the standing effect under the pointer when it has died (frame step).
    void UpdateStandingEffect();
    // The effect kept alive at a position (negative: none) with its target at the offset.
    void SetStandingEffect(const WString& name, bool on, float x, float y, float offsetX, float offsetY);
    // The movie drawn as the cursor while the pointer is inside the window and the switch is on.
    void SetCustomCursor(const InstanceHandle& cursor, bool on);

    Instance_Movie* GetRoot() const { return m_root.get(); }
    const InstanceHandle& GetRootHandle() const { return m_rootHandle; }
    HandleTable& GetInstanceTable() { return m_registry.GetTable(); }
    InstanceRegistry& GetRegistry() { return m_registry; }
    Console* GetConsole() const { return m_console.get(); }
    DefinitionLibrary* GetDefinitionLibrary() const { return m_library.get(); }
    // IUserInterfaceLink.
    Instance_Movie* GetRootMovie() override { return m_root.get(); }
    DefinitionLibrary* GetDefinitionLibrary() override { return m_library.get(); }
    RInstanceClass* GetDefaultMovieClass() const { return m_defaultClass; }
    int32_t GetMouseX() const { return m_registry.GetMouseX(); }
    int32_t GetMouseY() const { return m_registry.GetMouseY(); }
    const std::vector<InstanceHandle>& GetHovered() const { return m_hovered; }
    const std::vector<InstanceHandle>& GetLeftWhileHeld(int button) const { return m_leftWhileHeld[button]; }
    bool IsPointerInside() const { return m_pointerInside; }
    int GetCursorDisplayCount() const { return m_cursorCount; }

    // The configuration's client size (the virtual screen).
    void SetLogicalScreenSize(int32_t width, int32_t height) {
        m_logicalWidth = width;
        m_logicalHeight = height;
    }
    int32_t GetLogicalScreenWidth() const { return m_logicalWidth; }
    int32_t GetLogicalScreenHeight() const { return m_logicalHeight; }

    // No commands of its own.
    void OnConsoleCommand(const std::vector<WString>&, const InstanceHandle&) override {}

private:
    void ShowSystemCursor(bool show);
    // The raw record of a button change, with the states after it.
    Event_Mouse MakeMouseEvent(int32_t type, int button, uintptr_t flags) const;
    // First to last, dropping stale handles on the way.
    template <class F>
    void ForEachGlobalHandler(F call);

    // Declared first: the tree's instances leave its table when the root goes.
    InstanceRegistry m_registry;
    bool m_buttonDown[kButtonCount] = {false, false, false};
    EngineManager* m_application;
    RInstanceClass* m_defaultClass;
    std::unique_ptr<Instance_Movie> m_root;
    InstanceHandle m_rootHandle;
    std::unique_ptr<DefinitionLibrary> m_library;
    std::unique_ptr<Console> m_console;
    std::vector<InstanceHandle> m_candidates;
    std::vector<InstanceHandle> m_hovered; // front-most, deepest first
    std::vector<InstanceHandle> m_leftWhileHeld[kButtonCount];

    InstanceHandle m_customCursor;
    bool m_pointerInside = false;
    bool m_customCursorOn = false;
    int m_cursorCount = 0; // the last display count of the system cursor

    WString m_standingEffect;
    bool m_standingEffectOn = false;
    float m_standingOffsetX = 0, m_standingOffsetY = 0;
    float m_standingX = -1.0f, m_standingY = -1.0f;
    InstanceHandle m_standingEffectHandle;

    int32_t m_logicalWidth = 1024, m_logicalHeight = 768;
};

} // namespace TolvEngine
