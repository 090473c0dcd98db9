/*
 * Writes and reads the jigsaw's progress as XML. SaveXML makes an m_vData node with one child per
 * record, and LoadXML walks those children in the same order to rebuild the vector, while
 * PieceData handles the fields of a single record. The order matters, because a piece finds its
 * record by its number minus one.
 */
#include "game/minigames/jigsaw/JigsawDataStore.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/SavedIntList.h"
#include "game/shell/records/RecordLimits.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(JigsawDataStore, "JigsawDataStore", SerialXMLClass, &CreateNew<JigsawDataStore>,
                              nullptr, nullptr)

namespace {
// Pieces of the largest board, with room to spare.
constexpr size_t kMaxSavedPieces = 256;

// A null node gives a null result, so a lookup on a missing parent needs no check of its own.
const XmlNode* Member(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}
} // namespace

bool JigsawDataStore::PieceData::SaveXML(XmlNode* node) const {
    WriteUIntMember(uiState, u"uiState", node);
    WriteDoubleMember(rotationPtX, u"rotationPt.x", node);
    WriteDoubleMember(rotationPtY, u"rotationPt.y", node);
    WriteIntMember(orientation, u"orientation", node);
    WriteUIntList(vBindedPiecesIndexes, u"vBindedPiecesIndexes", node);
    return true;
}

bool JigsawDataStore::PieceData::LoadXML(const XmlNode* node) {
    ReadUIntMember(uiState, u"uiState", Member(node, u"uiState"));
    ReadDoubleMember(rotationPtX, u"rotationPt.x", Member(node, u"rotationPt.x"));
    ReadDoubleMember(rotationPtY, u"rotationPt.y", Member(node, u"rotationPt.y"));
    ReadIntMember(orientation, u"orientation", Member(node, u"orientation"));
    // The list helper gets the record's own node, unlike the single values, whose child is looked
    // up first.
    ReadUIntList(vBindedPiecesIndexes, u"vBindedPiecesIndexes", node);
    return true;
}

bool JigsawDataStore::SaveXML(XmlNode* node) const {
    if (!node) return false;
    XmlNode* list = XmlNode::CreateChild(u"m_vData", node);
    for (size_t i = 0; i < m_vData.size(); ++i) {
        XmlNode* child = XmlNode::CreateChild(ItemName(u"m_vData", i), list);
        child->SetAttribute(u"type", u"RObject");
        m_vData[i].SaveXML(child);
    }
    return true;
}

bool JigsawDataStore::LoadXML(const XmlNode* node) {
    const XmlNode* list = Member(node, u"m_vData");
    // A node without the list loads as no records and still counts as success.
    if (!list) return true;
    const size_t count = CapSavedCount(list->GetChildren().size(), kMaxSavedPieces, u"m_vData");
    for (size_t i = 0; i < count; ++i) {
        PieceData record;
        record.LoadXML(list->GetChildren()[i]);
        // Records are appended, so m_vData has to be empty beforehand for index and piece to
        // match.
        m_vData.push_back(std::move(record));
    }
    return true;
}
