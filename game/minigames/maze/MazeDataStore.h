#pragma once
// The maze board's saved progress: where the token stands.
#include "engine/core/xml/SerialXMLClass.h"

class MazeDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(MazeDataStore)

public:
    static constexpr float kStartX = 610, kStartY = 740;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    float m_ItemX = kStartX;
    float m_ItemY = kStartY;
};
