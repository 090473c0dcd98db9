/*
 * Writes and reads the map of piece names to frames under one key, which both directions must
 * share for a saved board to load again; both return true whatever the map helpers found.
 */
#include "game/minigames/pipes/PipeDataStore.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/shell/records/SavedMaps.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(PipeDataStore, "PipeDataStore", SerialXMLClass, &CreateNew<PipeDataStore>, nullptr,
                              nullptr)

bool PipeDataStore::SaveXML(XmlNode* node) const {
    WriteSavedMap(m_PipesFrames, u"m_PipesFrames", node);
    return true;
}

bool PipeDataStore::LoadXML(const XmlNode* node) {
    ReadSavedMap(m_PipesFrames, u"m_PipesFrames", node);
    return true;
}
