#pragma once
// The pieces of one paint picture with their neighbour graph, and the scene's
// store of their colours.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class AreaPiece;
class PaintAreaDataStore;
class PaintBoard;
class SceneInfo;

class PaintArea {
public:
    PaintArea(PaintBoard* board, const TolvEngine::WString& name, int32_t pieceCount);
    virtual ~PaintArea();

    virtual void CreatePieces();
    virtual void BuildNeighbours() {}

    // Binds the area movie below the main movie, creates the pieces, binds
    // the scene's store and links the neighbours both ways.
    void Init(const TolvEngine::InstanceHandle& mainMovie, SceneInfo* scene);
    // The first piece under a global point, or null.
    AreaPiece* PieceAt(float x, float y) const;
    void ClearHighlights();
    // Enters a pair in both pieces' lists (numbers from 1).
    void Link(int32_t a, int32_t b);
    void MakeLinksMutual();

    const TolvEngine::WString& GetName() const { return m_name; }
    const TolvEngine::InstanceHandle& GetAreaMovie() const { return m_areaMovie; }
    PaintAreaDataStore* GetDataStore() const { return m_store; }
    const std::vector<std::unique_ptr<AreaPiece>>& GetPieces() const { return m_pieces; }
    AreaPiece* GetPiece(int32_t number) const;
    int32_t GetPieceCount() const { return m_count; }

protected:
    void BindDataStore();
    void LinkAll(const int32_t (*pairs)[2], size_t count);

    std::vector<std::unique_ptr<AreaPiece>> m_pieces;
    PaintBoard* m_board;
    TolvEngine::InstanceHandle m_mainMovie, m_areaMovie;
    TolvEngine::WString m_name;
    int32_t m_count;
    SceneInfo* m_scene = nullptr;
    PaintAreaDataStore* m_store = nullptr;
    bool m_bound = false;
    AreaPiece* m_hovered = nullptr;
};

class AlmondsArea : public PaintArea {
public:
    using PaintArea::PaintArea;
    void CreatePieces() override;
    void BuildNeighbours() override;
};

class Cake : public PaintArea {
public:
    using PaintArea::PaintArea;
    void CreatePieces() override;
    void BuildNeighbours() override;
};
