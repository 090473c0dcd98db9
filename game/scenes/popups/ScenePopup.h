#pragma once
// A part of the scene picture declared as a popup: it opens with the puzzle,
// keeps its place and lets the mouse through unless told otherwise.
#include "game/puzzles/Popup.h"

class ScenePopup : public Popup {
    TOLV_DECLARE_RCLASS(ScenePopup)
    TOLV_DECLARE_LUA_CLASS(ScenePopup)

public:
    ScenePopup() = default;

    void Init(const TolvEngine::WString& name) override;
    bool ReadXML(const TolvEngine::XmlNode& node) override;
    void WriteXML(TolvEngine::XmlNode& parent) const override;
    void Activate() override;
    bool IsDisabled() const override { return m_disabled != 0 || m_popupVisible == 0; }
    void SetupBorderFrame() override { Activate(); }
    void PlaceOnScreen() override;
    int32_t GetPopupType() const override { return kPopupScene; }
    void SetFrameIndex(int32_t index) override;

    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return m_mouseEating != 0; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;

protected:
    // Every image below the movie is hit only where it is opaque.
    static void SetPixelHitTest(TolvEngine::Instance_Movie& movie);
    const char16_t* GetElementName() const override { return u"SCENE_POPUP"; }
};
