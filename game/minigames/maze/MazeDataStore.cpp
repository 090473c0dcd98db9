/*
 * Keeps the maze token's two coordinates across saves by writing and reading each under its
 * member's name; both methods must use the same names, or a saved position will not be found on
 * loading.
 */
#include "game/minigames/maze/MazeDataStore.h"

#include "engine/core/classes/RInstanceClass.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(MazeDataStore, "MazeDataStore", SerialXMLClass, &CreateNew<MazeDataStore>, nullptr,
                              nullptr)

bool MazeDataStore::SaveXML(XmlNode* node) const {
    WriteFloatMember(m_ItemX, u"m_ItemX", node);
    WriteFloatMember(m_ItemY, u"m_ItemY", node);
    return true;
}

bool MazeDataStore::LoadXML(const XmlNode* node) {
    ReadFloatMember(m_ItemX, u"m_ItemX", node ? node->FindChildByName(u"m_ItemX") : nullptr);
    ReadFloatMember(m_ItemY, u"m_ItemY", node ? node->FindChildByName(u"m_ItemY") : nullptr);
    return true;
}
