#pragma once
// One numbered piece of a paint picture: its movie shows the piece's colour
// as a frame, its glow flashes clashes and the piece under the tube.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>
#include <vector>

class PaintArea;
class PaintBoard;

class AreaPiece {
public:
    AreaPiece(PaintArea* area, int32_t number, const TolvEngine::WString& name);
    virtual ~AreaPiece() = default;

    // The piece movie's frame showing that colour.
    virtual int32_t GetColourFrame(int32_t colour) const;
    // Finds the piece movie in the area movie and creates the hidden glow.
    virtual void BuildView();

    void SetColour(int32_t colour);
    // -1 hides the glow; 0 or 1 shows it at that frame.
    void SetHighlight(int32_t frame);
    // Whether a global point lies on the piece movie.
    bool Contains(float x, float y) const;
    bool HasNeighbourColoured(int32_t colour) const;

    int32_t GetColour() const { return m_colour; }
    int32_t GetNumber() const { return m_number; }
    int32_t GetHighlight() const { return m_highlight; }
    const TolvEngine::WString& GetName() const { return m_name; }
    const TolvEngine::InstanceHandle& GetMovie() const { return m_movie; }
    const TolvEngine::InstanceHandle& GetGlow() const { return m_glow; }
    std::vector<AreaPiece*>& Neighbours() { return m_neighbours; }
    const std::vector<AreaPiece*>& Neighbours() const { return m_neighbours; }

protected:
    PaintArea* m_area;
    TolvEngine::InstanceHandle m_movie, m_glow;
    TolvEngine::WString m_name;
    int32_t m_colour = -1;
    int32_t m_number;
    int32_t m_highlight = -1;
    std::vector<AreaPiece*> m_neighbours;
};

class Almond : public AreaPiece {
public:
    using AreaPiece::AreaPiece;
    int32_t GetColourFrame(int32_t colour) const override;
};

class CakePiece : public AreaPiece {
public:
    using AreaPiece::AreaPiece;
    int32_t GetColourFrame(int32_t colour) const override;
};
