/*
 * Shows one piece's colour as a frame of its movie, mirrors that colour into the scene's store and
 * runs the glow above it. BuildView must come first, because the other methods reach the scene
 * only through the handles it fills; without them they still track the colour and highlight but
 * draw nothing. The board asks Contains and HasNeighbourColoured before it paints.
 */
#include "game/minigames/paint/AreaPiece.h"

#include "engine/core/WString.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/paint/PaintArea.h"
#include "game/minigames/paint/PaintAreaDataStore.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

// Frames by colour: white, coral, pink, yellow, green, blue.
constexpr int32_t kAlmondFrames[] = {0, 0, 0, 1, 2, 3};
// No cake tube is pink, so entry 2 is only a filler and yellow, colour 3, shows frame 2.
constexpr int32_t kCakeFrames[] = {0, 1, 0, 2, 3, 4};

// An out-of-range colour, -1 included, gives frame 0 instead of reading outside the table.
int32_t FrameFrom(const int32_t (&frames)[6], int32_t colour) {
    return colour >= 0 && colour < 6 ? frames[colour] : 0;
}

} // namespace

AreaPiece::AreaPiece(PaintArea* area, int32_t number, const WString& name)
    : m_area(area), m_name(name), m_number(number) {}

int32_t AreaPiece::GetColourFrame(int32_t colour) const { return colour >= 0 ? colour : 0; }
int32_t Almond::GetColourFrame(int32_t colour) const { return FrameFrom(kAlmondFrames, colour); }
int32_t CakePiece::GetColourFrame(int32_t colour) const { return FrameFrom(kCakeFrames, colour); }

void AreaPiece::BuildView() {
    Instance_Movie* areaMovie = m_area ? m_area->GetAreaMovie().GetMovie<Instance_Movie>() : nullptr;
    if (!areaMovie) return;
    m_movie = areaMovie->GetChildByName(m_name);
    Instance_Base* glow = nullptr;
    // For almond 7 the two names are almond_7_glow and paint_almondsalmond_7_glow.
    m_glow = areaMovie->CreateChildInstance(m_name + u"_glow", m_area->GetName() + m_name + u"_glow", true, nullptr,
                                            &glow);
    if (glow) {
        // Piece and glow are both children of the area movie, so local coordinates carry over
        // without conversion.
        if (const Instance_Base* piece = m_movie.GetMovie<Instance_Base>())
            glow->SetPosition(piece->GetLocalX(), piece->GetLocalY());
        glow->SetVisible(false);
    }
    m_highlight = -1;
    m_colour = -1;
}

// The colour is kept and stored even when the movie is missing. Piece 5 writes entry 4; number 0
// would wrap to a huge index and fail the size check.
void AreaPiece::SetColour(int32_t colour) {
    m_colour = colour;
    PaintAreaDataStore* store = m_area ? m_area->GetDataStore() : nullptr;
    if (store && size_t(m_number - 1) < store->m_AreaPiecesColors.size())
        store->m_AreaPiecesColors[size_t(m_number - 1)] = colour;
    Instance_Movie* piece = m_movie.GetMovie<Instance_Movie>();
    if (!piece) return;
    if (colour != -1) piece->SetFrame(GetColourFrame(colour));
    piece->SetVisible(colour != -1);
}

// The frame is remembered even without a glow, because the board reads it back to learn which
// piece was lit last.
void AreaPiece::SetHighlight(int32_t frame) {
    m_highlight = frame;
    Instance_Movie* glow = m_glow.GetMovie<Instance_Movie>();
    if (!glow) return;
    if (frame >= 0) glow->SetFrame(frame);
    glow->SetVisible(frame >= 0);
}

bool AreaPiece::Contains(float x, float y) const {
    Instance_Base* piece = m_movie.GetMovie<Instance_Base>();
    return piece && piece->HitTestGlobal(x, y, false, nullptr).IsValid();
}

// Asking for -1 would match uncoloured neighbours, so callers should pass a real colour.
bool AreaPiece::HasNeighbourColoured(int32_t colour) const {
    return std::any_of(m_neighbours.begin(), m_neighbours.end(),
                       [colour](const AreaPiece* n) { return n->GetColour() == colour; });
}
