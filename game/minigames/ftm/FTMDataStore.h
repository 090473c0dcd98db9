#pragma once
// The find-the-match board's saved progress: the kind of every cell (0 once
// emptied) and the pairs found.
#include "engine/core/xml/SerialXMLClass.h"

#include <vector>

class FTMDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(FTMDataStore)

public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    std::vector<int32_t> m_ItemsNumbers;
    int32_t m_PairsFound = 0;
};
