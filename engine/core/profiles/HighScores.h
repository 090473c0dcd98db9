#pragma once
// The high-score table shared by all profiles, kept in the profile store's
// global infos. The game fills in its entries.
#include "engine/core/xml/SerialXMLClass.h"

class HighScores : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(HighScores)
public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;
};
