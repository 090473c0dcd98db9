#pragma once
// The unravel board's saved progress: per strand, in strand order, 1 while
// it is present and 0 once removed.
#include "engine/core/xml/SerialXMLClass.h"

#include <vector>

class UnravelDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(UnravelDataStore)

public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    std::vector<int32_t> m_ItemActivities;
};
