#pragma once
// The screen of every tutorial balloon: a small modal note that explains a
// feature the first time the player meets it. It dims nothing, offers a
// "do_not_show" box (except on the essential balloons) that switches
// balloons off for the profile, and closes with its cross button, Escape, or
// a click on it once it has been up for half a second.
#include "engine/ui/screens/Screen.h"

namespace TolvEngine {
class CheckBox;
}

class TutorialBalloon : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(TutorialBalloon)
    TOLV_DECLARE_LUA_CLASS(TutorialBalloon)

public:
    static constexpr float kMinimumSeconds = 0.5f;

    TutorialBalloon() = default;

    void Init(const TolvEngine::WString& name) override;
    void Update() override;
    void OnScreenLoad() override;
    void OnEnterScreenState(int32_t state) override;

    // CheckBoxListener: ticking the box switches balloons off.
    void OnCheckBoxClick(TolvEngine::CheckBox* checkBox) override;

    // IInstanceEventHandler.
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;

    bool MayClose() const { return m_mayClose; }
    float GetMinimumTime() const { return m_minimumTime; }
    TolvEngine::Component* GetOption() const { return m_option; }
    TolvEngine::CheckBox* GetCheckBox() const { return m_checkBox; }

protected:
    // Through the sound service when there is one.
    virtual void PlayBalloonSound(const TolvEngine::WString& name);

private:
    float m_minimumTime = kMinimumSeconds;
    bool m_mayClose = false;
    bool m_pressed = false;
    TolvEngine::Component* m_option = nullptr;
    TolvEngine::CheckBox* m_checkBox = nullptr;
};
