#pragma once
// A page or dialog of the interface: a container under the screen manager's
// "_dialogs" movie that opens, stays open and closes through its own state
// machine, and is deleted by the manager once it has closed. A modal screen
// blocks the mouse beneath it, dims the game with a backdrop and fades in
// and out; a non-modal one shows and hides at once.
#include "engine/ui/StateMachine.h"
#include "engine/ui/widgets/Container.h"

namespace TolvEngine {

enum ScreenState : int32_t {
    kScreenNew = 0,
    kScreenOpening = 1,
    kScreenOpen = 2,
    kScreenClosing = 3,
    kScreenClosed = 4,
};

class Screen : public Container {
    TOLV_DECLARE_RCLASS(Screen)
    TOLV_DECLARE_LUA_CLASS(Screen)

public:
    // Every call first reaches the screen's matching hook.
    class ScreenStateMachine : public StateMachine {
    public:
        explicit ScreenStateMachine(Screen* screen) : m_screen(screen) {}
        void OnEnterState(int32_t state) override;
        void OnExitState(int32_t state) override;
        void OnUpdateState(int32_t state) override;

    private:
        Screen* m_screen;
    };

    Screen();

    void Init(const WString& name) override;

    virtual void Update() { m_stateMachine.Update(); }
    // ok: the closing button is an ok button (for derived dialogs).
    virtual void Close(bool ok);
    virtual WString GetName() const { return m_name; }
    virtual void OnScreenMessage(const WString& message, const WString& argument);
    virtual void OnScreenLoad() {}
    virtual void OnEnterScreenState(int32_t) {}
    virtual void OnExitScreenState(int32_t) {}
    virtual void OnUpdateScreenState(int32_t) {}

    // Called by the screen manager when it creates the screen open.
    void Open(bool modal);
    void SetPosition(float x, float y);
    // Centred in the area from (x, y) to the screen's right and bottom edges,
    // with the size measured at opening, to whole pixels.
    void CenterInArea(float x, float y);
    void SetBackdropOpacity(float value);
    // Whether the screen's own handle is still valid: the manager deletes
    // the movie of a closed screen only then.
    bool IsScreenAlive() const { return GetMovieHandle().IsValid(); }

    bool IsModal() const { return m_blocksMouse; }
    int32_t GetScreenState() const { return m_stateMachine.GetState(); }
    int32_t GetRequestedScreenState() const { return m_stateMachine.GetRequestedState(); }
    StateMachine& GetStateMachine() { return m_stateMachine; }
    const InstanceHandle& GetBackdrop() const { return m_backdrop; }
    int32_t GetOpenDelay() const { return m_openDelay; }
    // Updates to wait before the fade-in starts; -1 for none.
    void SetOpenDelay(int32_t updates) { m_openDelay = updates; }
    // A number the opener gives the screen (a balloon's or message's kind); -1 when none.
    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }
    float GetScreenWidth() const { return m_width; }
    float GetScreenHeight() const { return m_height; }

    // ButtonListener: a button without a listener of its own closes the screen.
    void OnButtonClick(Button* button) override;

    // IInstanceEventHandler: a screen joins no container.
    void OnLoad(InstanceHandle handle) override;

private:
    float m_width = 0, m_height = 0;
    int32_t m_number = -1;
    InstanceHandle m_backdrop;
    int32_t m_openDelay = -1;
    ScreenStateMachine m_stateMachine;
};

} // namespace TolvEngine
