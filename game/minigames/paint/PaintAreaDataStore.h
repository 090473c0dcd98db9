#pragma once
// A paint board's saved progress: the colour of every piece (entry n - 1 for
// piece n), -1 while uncoloured.
#include "engine/core/xml/SerialXMLClass.h"

#include <vector>

class PaintAreaDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(PaintAreaDataStore)

public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    std::vector<int32_t> m_AreaPiecesColors;
};
