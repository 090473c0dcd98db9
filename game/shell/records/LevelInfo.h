#pragma once
// The clock and hints of one level, in the normal modes and in Seasoned
// Traveler mode, and the time really spent on it.
#include "engine/core/xml/SerialXMLClass.h"

class LevelInfo : public TolvEngine::SerialXMLClass {
public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;
    // A new copy of every value; the caller owns it.
    virtual LevelInfo* Clone() const;

    // Counts the clock down unless the current profile plays Carefree; never below 0.
    void SubtractTime(float seconds);

    float m_TimeLeft = 0.0f;
    float m_InitialTime = 0.0f;
    float m_SeasonedInitialTime = 0.0f;
    int32_t m_Hints = 0;
    // Not saved: the hint count before the last increase.
    int32_t m_PreviousHints = 0;
    int32_t m_InitialHints = 0;
    int32_t m_SeasonedInitialHints = 0;
    int32_t m_Number = 0;
    int32_t m_RealTime = 0;
};
