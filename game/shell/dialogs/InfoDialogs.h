#pragma once
// The main menu's dialogs that show things: other games with their links,
// the credits pages fading one after another, and the high-score table.
#include "engine/ui/screens/Screen.h"

#include <map>
#include <vector>

// Buttons named after the links of "..\MoreGames.xml" open them in the browser.
class MoreGamesDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(MoreGamesDialog)
    TOLV_DECLARE_LUA_CLASS(MoreGamesDialog)

public:
    static constexpr const char16_t* kLinksFile = u"..\\MoreGames.xml";
    // Links kept from the file; the rest are ignored.
    static constexpr size_t kMaxLinks = 256;

    MoreGamesDialog();

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnScreenLoad() override;
    void OnButtonClick(TolvEngine::Button* button) override;

    const std::map<TolvEngine::WString, TolvEngine::WString>& GetLinks() const { return m_links; }

private:
    std::map<TolvEngine::WString, TolvEngine::WString> m_links;
};

// The pages "credits0", "credits1", ... fade in, hold, and fade out in turn,
// endlessly; a click during a hold ends it.
class CreditsDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(CreditsDialog)
    TOLV_DECLARE_LUA_CLASS(CreditsDialog)

public:
    enum Phase : int32_t { kFadeIn = 0, kWait = 1, kHold = 2, kFadeOut = 3, kNotStarted = 4 };
    static constexpr float kTop = 122.0f;
    static constexpr float kFirstWaitSeconds = 1.0f;
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr float kFadeInStep = 0.02f;
    static constexpr float kFadeOutStep = 0.015f;

    CreditsDialog() = default;

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void Update() override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;

    int32_t GetPhase() const { return m_phase; }
    int32_t GetPageIndex() const { return m_pageIndex; }
    float GetTimer() const { return m_timer; }
    const std::vector<TolvEngine::InstanceHandle>& GetPages() const { return m_credits; }

private:
    std::vector<TolvEngine::InstanceHandle> m_credits;
    int32_t m_phase = kNotStarted;
    int32_t m_pageIndex = -1;
    float m_timer = -10000.0f;
};

// Fills the rows "name%d", "gameMode%d" and "score%d" from the high scores.
class HighScoresDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(HighScoresDialog)
    TOLV_DECLARE_LUA_CLASS(HighScoresDialog)

public:
    void OnLoad(TolvEngine::InstanceHandle handle) override;
};
