#pragma once
// The multiple-choice dialog of a puzzle scene: fades in over the scene,
// reads its page aloud and ends with an answer that changes the items to
// find or the level clock. While it is open the board stands still.
#include "engine/render/audio/SoundHandle.h"
#include "engine/ui/StateMachine.h"
#include "game/puzzles/Popup.h"

class CASPopup : public Popup, public TolvEngine::StateMachine {
    TOLV_DECLARE_RCLASS(CASPopup)
    TOLV_DECLARE_LUA_CLASS(CASPopup)

public:
    enum State : int32_t { kStart = 0, kAppearing = 1, kOpen = 2, kClosed = 4 };

    CASPopup() = default;
    ~CASPopup() override;

    void Init(const TolvEngine::WString& name) override;
    void Activate() override;
    void SetupBorderFrame() override;
    void PlaceOnScreen() override;
    int32_t GetPopupType() const override { return kPopupCAS; }
    // The dialog's own close: sound, closed state and the dark layer lowered.
    virtual void CASClose();

    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return true; }
    void OnUpdate(TolvEngine::InstanceHandle handle) override;
    void OnButtonClick(TolvEngine::Button* button) override;

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t state) override;

    const TolvEngine::SoundHandle& GetVoiceOver() const { return m_voiceOver; }

    // Items (count) and minutes an answer brings; both 0 for an unknown one.
    struct Effect {
        int32_t items = 0;
        int32_t minutes = 0;
    };
    static Effect FindEffect(const TolvEngine::WString& area, const TolvEngine::WString& path, bool carefree);

protected:
    const char16_t* GetElementName() const override { return u"CAS_POPUP"; }

private:
    void ListenToQuestionButtons();
    void ShowCarefreeTexts();
    void PlayVoiceOver();
    void EndDialog(const TolvEngine::WString& area, const TolvEngine::WString& path);
    bool IsCarefree() const;

    float m_fadeStep = 0.1f;
    int32_t m_delay = -1;
    bool m_closeSound = false;
    TolvEngine::SoundHandle m_voiceOver;
};
