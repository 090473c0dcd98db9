#pragma once
// The base of every widget: a movie that is its own event handler, so its
// frames are its looks (0 normal, 1 hover, 2 pressed) and the dispatcher's
// events its input. It joins the nearest container above it when it loads
// and leaves it when it is detached. A "_bounds" child, when there is one,
// is the only area that takes the mouse; a "disable_mask" child shows while
// the widget is disabled.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/WidgetListeners.h"

namespace TolvEngine {

class Container;

enum WidgetVisualState : int32_t {
    kVisualNormal = 0,
    kVisualHover = 1,
    kVisualPressed = 2,
};

class Component : public Instance_Movie, public IInstanceEventHandler, public FocusListener {
    TOLV_DECLARE_RCLASS(Component)
    TOLV_DECLARE_LUA_CLASS(Component)

public:
    Component() = default;

    virtual void SetEnabled(bool enable);
    virtual bool HasFocus() { return m_focused; }
    virtual void SetVisualState(int32_t state);
    virtual void OnMessage(const WString& message, Container* sender);
    // Whether an event reported by that instance counts as one on the widget.
    virtual bool IsHitInBounds(InstanceHandle handle);
    // The "_bounds" child as a movie, else the widget itself.
    virtual InstanceHandle GetBoundsInstance();
    // The nearest container among the ancestors, or null.
    virtual Container* FindParentContainer();

    // A tree-wide play or stop leaves the widget's frames alone.
    void SetPlayingRecursive(bool) override {}

    // IInstanceEventHandler.
    bool IsEatingMouse(InstanceHandle) override { return false; }
    void OnLoad(InstanceHandle handle) override;
    void OnUnload(InstanceHandle handle) override;

    // FocusListener.
    void OnFocusChanged(bool focused) override { m_focused = focused; }

    bool IsEnabled() const { return m_enabled; }
    int32_t GetVisualState() const { return m_visualState; }
    Container* GetOwningContainer() const { return m_owningContainer; }
    // Lets the bounds instance receive every key (the dialog keys of buttons).
    void AddBoundsAsGlobalHandler();

    static void RegisterLuaMethods(std::vector<LuaMethod>& methods);

protected:
    // Loads reach the handler only from the widget's own movie: once the
    // handler has moved onto "_bounds", that child's own delayed load must
    // not run the widget's load a second time.
    bool IsOwnLoad(const InstanceHandle& handle) const { return handle == GetMovieHandle(); }
    // The pointer lies on the widget's global bounds, taken in its local space.
    bool IsPointerOver();

    bool m_enabled = true;
    bool m_focused = false;
    Container* m_owningContainer = nullptr;
    int32_t m_visualState = kVisualNormal;
};

} // namespace TolvEngine
