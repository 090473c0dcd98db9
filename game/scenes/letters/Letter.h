#pragma once
// A story letter: a modal screen with a text and a blinking "click to
// continue" hint; once it has been up for a second any click on it acts as
// a click on its one button.
#include "engine/ui/screens/Screen.h"

class Letter : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(Letter)
    TOLV_DECLARE_LUA_CLASS(Letter)

public:
    static constexpr float kReadySeconds = 1.0f;
    // The "click to continue" hint blinks slowly.
    static constexpr float kHintSpeed = 0.2f;

    Letter() = default;

    void Update() override;
    // The owner's buttons report to it.
    virtual void SetListener(TolvEngine::ButtonListener* owner);

    // IInstanceEventHandler.
    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;

    bool IsReady() const { return m_ready; }

protected:
    TolvEngine::ButtonListener* m_listener = nullptr;
    float m_readyDelay = kReadySeconds;
    bool m_ready = false;
    bool m_pressed = false;
    TolvEngine::InstanceHandle m_hint;
};
