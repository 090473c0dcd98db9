/*
 * Writes and reads the two counters of a dictionary scene under fixed node names, which must stay
 * the same on both sides for a saved value to be found again.
 */
#include "game/scenes/rules/DictionaryBoardDataStore.h"

#include "engine/core/xml/XmlNode.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(DictionaryBoardDataStore, "DictionaryBoardDataStore", ::TolvEngine::RObject,
                              &::TolvEngine::CreateNew<DictionaryBoardDataStore>, nullptr, nullptr)

bool DictionaryBoardDataStore::SaveXML(XmlNode* node) const {
    if (!node) return false;
    WriteIntMember(m_DictionariesFound, u"m_DictionariesFound", node);
    WriteIntMember(m_DictionariesToFind, u"m_DictionariesToFind", node);
    return true;
}

bool DictionaryBoardDataStore::LoadXML(const XmlNode* node) {
    // A null node returns false and leaves both counters as they were.
    if (!node) return false;
    ReadIntMember(m_DictionariesFound, u"m_DictionariesFound", node->FindChildByName(u"m_DictionariesFound"));
    ReadIntMember(m_DictionariesToFind, u"m_DictionariesToFind", node->FindChildByName(u"m_DictionariesToFind"));
    return true;
}
