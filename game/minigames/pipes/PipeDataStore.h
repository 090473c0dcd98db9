#pragma once
// The pipes board's saved progress: the frame of every piece by its name.
#include "engine/core/xml/SerialXMLClass.h"

#include <map>

class PipeDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(PipeDataStore)

public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    std::map<TolvEngine::WString, uint32_t> m_PipesFrames;
};
