/*
 * Saves and loads the piece colours as one integer list under a single name; an entry's position
 * is all that ties a colour to its piece, so order matters.
 */
#include "game/minigames/paint/PaintAreaDataStore.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/SavedIntList.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(PaintAreaDataStore, "PaintAreaDataStore", SerialXMLClass,
                              &CreateNew<PaintAreaDataStore>, nullptr, nullptr)

bool PaintAreaDataStore::SaveXML(XmlNode* node) const {
    WriteIntList(m_AreaPiecesColors, u"m_AreaPiecesColors", node);
    return true;
}

bool PaintAreaDataStore::LoadXML(const XmlNode* node) {
    ReadIntList(m_AreaPiecesColors, u"m_AreaPiecesColors", node);
    return true;
}
