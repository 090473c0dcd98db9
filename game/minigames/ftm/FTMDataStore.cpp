/*
 * Saves the cell kinds and the found-pair count to XML and reads them back under the same names,
 * reporting success either way; the list's length is not checked here, as FTMBoard::OnLoad pads or
 * cuts it.
 */
#include "game/minigames/ftm/FTMDataStore.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/SavedIntList.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(FTMDataStore, "FTMDataStore", SerialXMLClass, &CreateNew<FTMDataStore>, nullptr,
                              nullptr)

bool FTMDataStore::SaveXML(XmlNode* node) const {
    WriteIntList(m_ItemsNumbers, u"m_ItemsNumbers", node);
    WriteIntMember(m_PairsFound, u"m_PairsFound", node);
    return true;
}

bool FTMDataStore::LoadXML(const XmlNode* node) {
    ReadIntList(m_ItemsNumbers, u"m_ItemsNumbers", node);
    ReadIntMember(m_PairsFound, u"m_PairsFound", node ? node->FindChildByName(u"m_PairsFound") : nullptr);
    return true;
}
