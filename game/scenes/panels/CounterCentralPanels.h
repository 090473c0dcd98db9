#pragma once
// The central panels of mini-games: a count with an icon (find-the-match
// pairs, unravel strands) and the clearing boards' progress bar.
#include "game/scenes/panels/CentralPanel.h"

#include <cstdint>

// A board whose count panel shows what is left to do: the pairs still to
// find, the strands still lying.
class CountingBoard {
public:
    virtual ~CountingBoard() = default;
    virtual int32_t GetCountLeft() const = 0;
};

// Binds the text "count" and the movie "icon"; the variants fill them.
class CountCentralPanel : public CentralPanel {
protected:
    void OnPanelLoad() override;
    // "count" shows n; "icon" shows frame 0 in scene0, 1 in scene1.
    void Show(int32_t n, const char16_t* scene0, const char16_t* scene1);

    TolvEngine::InstanceHandle m_count;
    TolvEngine::InstanceHandle m_icon;
};

class FTMCentralPanel : public CountCentralPanel {
    TOLV_DECLARE_RCLASS(FTMCentralPanel)
    TOLV_DECLARE_LUA_CLASS(FTMCentralPanel)
public:
    void Refresh() override;
};

class UnravelCentralPanel : public CountCentralPanel {
    TOLV_DECLARE_RCLASS(UnravelCentralPanel)
    TOLV_DECLARE_LUA_CLASS(UnravelCentralPanel)
public:
    void Refresh() override;
};

// The garden scene's three counters, counted from its puzzle's popups.
class BaboliGardenCentralPanel : public CentralPanel {
    TOLV_DECLARE_RCLASS(BaboliGardenCentralPanel)
    TOLV_DECLARE_LUA_CLASS(BaboliGardenCentralPanel)
public:
    void Refresh() override;

protected:
    void OnPanelLoad() override;

private:
    TolvEngine::InstanceHandle m_candles, m_matches, m_petals;
};

class CleaningCentralPanel : public CentralPanel {
    TOLV_DECLARE_RCLASS(CleaningCentralPanel)
    TOLV_DECLARE_LUA_CLASS(CleaningCentralPanel)
public:
    // The bar's full width in units; the centre piece is this wide at scale 1.
    static constexpr float kBarWidth = 132.0f;

    void Refresh() override { m_refreshed = true; }
    // Percentages above 100 are ignored.
    void SetProgress(int32_t percent);
    void SetLeftText(int32_t percent);
    bool IsRefreshed() const { return m_refreshed; }

protected:
    void OnPanelLoad() override;

private:
    TolvEngine::InstanceHandle m_icon, m_bar, m_left, m_right, m_center, m_progressText, m_leftText;
    bool m_refreshed = false;
};
