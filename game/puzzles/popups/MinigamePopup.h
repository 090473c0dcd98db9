#pragma once
// A popup that holds a mini-game: it opens quietly (no sound, no reordering,
// no messages) and carries a frame of its own above it.
#include "game/puzzles/Popup.h"

class MinigamePopup : public Popup {
    TOLV_DECLARE_RCLASS(MinigamePopup)
    TOLV_DECLARE_LUA_CLASS(MinigamePopup)

public:
    MinigamePopup() = default;
    ~MinigamePopup() override;

    void Init(const TolvEngine::WString& name) override;
    void Activate() override;
    int32_t GetPopupType() const override { return kPopupMinigame; }

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnFrameChanged(TolvEngine::InstanceHandle) override {}
    void OnMouseDown(TolvEngine::InstanceHandle, int32_t) override {}
    void OnTimelineStop(TolvEngine::InstanceHandle) override {}
    void OnButtonClick(TolvEngine::Button*) override {}

    const TolvEngine::InstanceHandle& GetFrameHandle() const { return m_frame; }

protected:
    const char16_t* GetElementName() const override { return u"MINIGAME_POPUP"; }

private:
    TolvEngine::InstanceHandle m_frame;
};
