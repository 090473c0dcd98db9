/*
 * Builds a picture's pieces, restores their colours from the scene's store and links the
 * neighbours that must differ. Init drives it all, and each step relies on the one before: pieces
 * need the area movie, colours need the pieces' movies, links need the pieces. The pieces are
 * owned here, while neighbour lists and lookups hand out plain pointers that live only as long as
 * the area.
 */
#include "game/minigames/paint/PaintArea.h"

#include "engine/core/WString.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/paint/AreaPiece.h"
#include "game/minigames/paint/PaintAreaDataStore.h"
#include "game/minigames/paint/PaintNeighbours.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

// Numbers run from 1 and pieces are appended in that order, which lets GetPiece find piece n at
// index n - 1.
template <class P>
void MakePieces(PaintArea* area, std::vector<std::unique_ptr<AreaPiece>>& pieces, int32_t count,
                const char16_t* format) {
    for (int32_t n = 1; n <= count; ++n) pieces.push_back(std::make_unique<P>(area, n, FormatW(format, n)));
}

} // namespace

PaintArea::PaintArea(PaintBoard* board, const WString& name, int32_t pieceCount)
    : m_board(board), m_name(name), m_count(pieceCount) {}

// Defined here because destroying the unique_ptr list needs the full AreaPiece type, which the
// header only forward-declares.
PaintArea::~PaintArea() = default;

void PaintArea::CreatePieces() {
    for (int32_t n = 1; n <= m_count; ++n)
        m_pieces.push_back(std::make_unique<AreaPiece>(this, n, FormatW(u"piece_%d", n)));
}

void AlmondsArea::CreatePieces() { MakePieces<Almond>(this, m_pieces, m_count, u"almond_%d"); }
void Cake::CreatePieces() { MakePieces<CakePiece>(this, m_pieces, m_count, u"paint_cp_%d"); }
void AlmondsArea::BuildNeighbours() { LinkAll(kAlmondPairs, std::size(kAlmondPairs)); }
void Cake::BuildNeighbours() { LinkAll(kCakePairs, std::size(kCakePairs)); }

// Meant to run once per area, since CreatePieces appends to the list without emptying it.
void PaintArea::Init(const InstanceHandle& mainMovie, SceneInfo* scene) {
    m_mainMovie = mainMovie;
    m_scene = scene;
    if (Instance_Movie* main = mainMovie.GetMovie<Instance_Movie>()) m_areaMovie = main->GetChildByName(m_name);
    CreatePieces();
    // Views come before the store: BuildView resets each colour to -1 and would wipe restored
    // ones.
    for (auto& piece : m_pieces) piece->BuildView();
    BindDataStore();
    BuildNeighbours();
    MakeLinksMutual();
}

void PaintArea::BindDataStore() {
    if (!m_scene) return;
    // A store of another type casts to null and is replaced below, just like an absent one.
    m_store = dynamic_cast<PaintAreaDataStore*>(m_scene->m_HasDataStore ? m_scene->GetDataStore() : nullptr);
    if (m_store) {
        // SetColour writes into the store while this loop runs, so the values are read from a
        // copy.
        const std::vector<int32_t> colours = m_store->m_AreaPiecesColors;
        for (auto& piece : m_pieces) {
            const size_t index = size_t(piece->GetNumber() - 1);
            piece->SetColour(index < colours.size() ? colours[index] : -1);
        }
    } else {
        // One entry per piece is needed, as SetColour skips indexes past the end. The area never
        // deletes the store it hands to the scene.
        m_store = new PaintAreaDataStore();
        m_store->m_AreaPiecesColors.assign(m_pieces.size(), -1);
        m_scene->SetDataStore(m_store);
    }
    m_bound = true;
}

AreaPiece* PaintArea::GetPiece(int32_t number) const {
    return number >= 1 && size_t(number) <= m_pieces.size() ? m_pieces[size_t(number - 1)].get() : nullptr;
}

// A number outside the picture drops the whole pair. The two numbers must differ, since a piece
// linked to itself would always clash with its own colour.
void PaintArea::Link(int32_t a, int32_t b) {
    AreaPiece* first = GetPiece(a);
    AreaPiece* second = GetPiece(b);
    if (!first || !second) return;
    first->Neighbours().push_back(second);
    second->Neighbours().push_back(first);
}

void PaintArea::LinkAll(const int32_t (*pairs)[2], size_t count) {
    for (size_t i = 0; i < count; ++i) Link(pairs[i][0], pairs[i][1]);
}

// Drops one-way links: if 3 lists 4 but 4 does not list 3, then 4 leaves 3's list. Pairs entered
// through Link already pass.
void PaintArea::MakeLinksMutual() {
    for (auto& piece : m_pieces) {
        std::vector<AreaPiece*>& list = piece->Neighbours();
        AreaPiece* self = piece.get();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [self](AreaPiece* n) {
                                      const auto& back = n->Neighbours();
                                      return std::find(back.begin(), back.end(), self) == back.end();
                                  }),
                   list.end());
    }
}

// Where pieces overlap, the lowest number wins.
AreaPiece* PaintArea::PieceAt(float x, float y) const {
    for (const auto& piece : m_pieces)
        if (piece->Contains(x, y)) return piece.get();
    return nullptr;
}

void PaintArea::ClearHighlights() {
    for (auto& piece : m_pieces) piece->SetHighlight(-1);
}
