#pragma once
// The find-the-difference board's saved progress: the dealt counts and, per
// candidate difference by name, whether it was dealt and whether it was found.
#include "engine/core/xml/SerialXMLClass.h"

#include <map>

class FTDDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(FTDDataStore)

public:
    // Entries read back from one saved store.
    static constexpr size_t kMaxEntries = 4096;

    struct ItemData {
        bool bActive = false;
        bool bFound = false;
    };

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    uint32_t m_EasyDiffNumber = 0;
    uint32_t m_HardDiffNumber = 0;
    uint32_t m_DiffNumberToWin = 0;
    std::map<TolvEngine::WString, ItemData> m_Data;
};
