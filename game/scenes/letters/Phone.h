#pragma once
// A phone call: a letter with the caller's face and an OK button. A ringing
// call is answered by the first click (the caller's voice-over plays); later
// clicks go to the opener. The music sinks to a quarter while the call is up.
#include "engine/render/audio/SoundHandle.h"
#include "game/scenes/letters/Letter.h"

#include <string_view>

class Phone : public Letter {
    TOLV_DECLARE_RCLASS(Phone)
    TOLV_DECLARE_LUA_CLASS(Phone)

public:
    static constexpr int32_t kLoadCoolDown = 60;
    static constexpr int32_t kAnswerCoolDown = 40;
    static constexpr float kOkAnimationSpeed = 0.1f;
    // A call's full name is its base name followed by this.
    static constexpr std::u16string_view kSuffix = u"_phone_popup";

    Phone() = default;

    void Update() override;
    void Close(bool accepted) override;
    TolvEngine::WString GetName() const override { return m_popupName + TolvEngine::WString(kSuffix); }
    void SetSecondClickListener(TolvEngine::ButtonListener* listener) { m_secondClickListener = listener; }
    void SetPopupName(const TolvEngine::WString& name) { m_popupName = name; }
    void SetKind(int32_t kind) { m_kind = kind; }
    // What every opener does with the call of that full name: the opener hears
    // the clicks after the answer; the kind and the base name follow the name.
    void SetUpCall(const TolvEngine::WString& fullName, TolvEngine::ButtonListener* opener);

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle, int32_t) override { m_pressed = false; }
    void OnButtonClick(TolvEngine::Button* button) override;

    int32_t GetKind() const { return m_kind; }
    TolvEngine::ButtonListener* GetSecondClickListener() const { return m_secondClickListener; }
    int32_t GetClickCoolDown() const { return m_clickCoolDown; }
    const TolvEngine::SoundHandle& GetVoiceOver() const { return m_voiceOver; }

private:
    void SetMusicVolume(float volume);

    TolvEngine::ButtonListener* m_secondClickListener = nullptr;
    float m_savedMusicVolume = 1.0f;
    float m_fade = 1.0f;
    int32_t m_clickCoolDown = 0;
    TolvEngine::InstanceHandle m_face;
    int32_t m_kind = 0;
    TolvEngine::InstanceHandle m_okAnimation;
    TolvEngine::SoundHandle m_voiceOver;
    TolvEngine::InstanceHandle m_texts;
    TolvEngine::WString m_popupName;
};
