#pragma once
// The jigsaw board's saved progress: one record per piece, in piece order,
// with its state, centre, angle and, for a group's leader, its members.
#include "engine/core/xml/SerialXMLClass.h"

#include <vector>

class JigsawDataStore : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(JigsawDataStore)

public:
    enum PieceState : uint32_t { kFree = 0, kPlaced = 1, kLeader = 2, kMember = 3 };

    // Reports the root class: the record is never created by name.
    class PieceData : public TolvEngine::SerialXMLClass {
    public:
        bool SaveXML(TolvEngine::XmlNode* node) const override;
        bool LoadXML(const TolvEngine::XmlNode* node) override;

        uint32_t uiState = kFree;
        double rotationPtX = 0, rotationPtY = 0;
        int32_t orientation = 0;
        // 0-based piece indices of a leader's members.
        std::vector<uint32_t> vBindedPiecesIndexes;
    };

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    std::vector<PieceData> m_vData;
};
