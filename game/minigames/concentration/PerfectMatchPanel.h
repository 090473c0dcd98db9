#pragma once
// The concentration scene's popup panel: three numbers kept with the puzzle.
#include "game/puzzles/PopupPanel.h"

class PerfectMatchPanel : public PopupPanel {
    TOLV_DECLARE_RCLASS(PerfectMatchPanel)
    TOLV_DECLARE_LUA_CLASS(PerfectMatchPanel)

public:
    void Init(const TolvEngine::WString& name) override;
    bool ReadState(const TolvEngine::XmlNode& element) override;
    void WriteState(TolvEngine::XmlNode& element) const override;

    int32_t m_CardSet = 0;
    int32_t m_SneakPeakScore = 0;
    int32_t m_LevelFinishBonus = 0;
};
