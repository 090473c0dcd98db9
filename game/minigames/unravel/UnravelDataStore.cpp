/*
 * Saves and loads the list of strand states under one key shared by both directions. A list of the
 * wrong length is not caught here; UnravelBoard::OnLoad adjusts it to its strands.
 */
#include "game/minigames/unravel/UnravelDataStore.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/SavedIntList.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(UnravelDataStore, "UnravelDataStore", SerialXMLClass,
                              &CreateNew<UnravelDataStore>, nullptr, nullptr)

bool UnravelDataStore::SaveXML(XmlNode* node) const {
    WriteIntList(m_ItemActivities, u"m_ItemActivities", node);
    return true;
}

bool UnravelDataStore::LoadXML(const XmlNode* node) {
    ReadIntList(m_ItemActivities, u"m_ItemActivities", node);
    return true;
}
