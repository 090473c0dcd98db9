#pragma once
// The saved progress of a dictionary scene: how many of its dictionaries the
// player has found, out of how many. Kept in the scene record's data store.
#include "engine/core/xml/SerialXMLClass.h"

class DictionaryBoardDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(DictionaryBoardDataStore)

public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    int32_t m_DictionariesFound = 0;
    int32_t m_DictionariesToFind = 0;
};
