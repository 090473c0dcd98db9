#include "game/minigames/paint/PaintArea.h"

#include "engine/core/WString.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/paint/AreaPiece.h"
#include "game/minigames/paint/PaintAreaDataStore.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

// Each pair once, lower number first.
constexpr int32_t kAlmondPairs[][2] = {
    {1, 5},   {1, 6},   {1, 17},  {2, 3},   {2, 33},  {3, 4},   {4, 5},   {4, 18},  {5, 18},  {6, 8},
    {6, 17},  {7, 8},   {7, 9},   {8, 9},   {8, 16},  {8, 17},  {9, 10},  {9, 15},  {9, 16},  {10, 11},
    {10, 12}, {10, 15}, {10, 23}, {11, 12}, {12, 13}, {13, 14}, {13, 24}, {14, 23}, {14, 25}, {15, 16},
    {15, 22}, {16, 21}, {16, 22}, {17, 18}, {18, 19}, {19, 21}, {19, 30}, {19, 33}, {19, 34}, {20, 33},
    {20, 34}, {20, 35}, {20, 36}, {21, 22}, {21, 30}, {22, 28}, {22, 29}, {23, 28}, {24, 25}, {25, 26},
    {25, 31}, {26, 27}, {26, 32}, {26, 43}, {27, 28}, {27, 43}, {28, 29}, {29, 40}, {30, 34}, {30, 39},
    {31, 32}, {31, 44}, {32, 44}, {32, 45}, {33, 34}, {34, 36}, {34, 39}, {35, 36}, {36, 37}, {36, 38},
    {36, 39}, {37, 38}, {38, 39}, {38, 41}, {39, 40}, {40, 41}, {40, 42}, {41, 42}, {41, 50}, {42, 43},
    {42, 47}, {43, 45}, {44, 46}, {45, 46}, {45, 47}, {47, 48}, {47, 49}, {48, 49}, {48, 50},
};

constexpr int32_t kCakePairs[][2] = {
    {1, 2},   {1, 3},   {1, 4},   {1, 6},   {2, 3},   {2, 6},   {3, 4},   {3, 6},   {4, 5},   {4, 6},
    {4, 7},   {5, 6},   {5, 7},   {5, 8},   {7, 8},   {7, 9},   {8, 9},   {8, 10},  {8, 11},  {8, 18},
    {9, 10},  {9, 18},  {10, 11}, {10, 12}, {10, 18}, {11, 12}, {11, 18}, {12, 13}, {12, 17}, {12, 18},
    {12, 20}, {13, 14}, {13, 16}, {13, 17}, {13, 19}, {13, 20}, {14, 15}, {14, 16}, {14, 19}, {14, 21},
    {15, 16}, {15, 21}, {15, 22}, {16, 19}, {16, 20}, {16, 21}, {16, 22}, {16, 23}, {16, 25}, {16, 26},
    {17, 18}, {17, 19}, {17, 20}, {19, 20}, {19, 21}, {21, 22}, {22, 23}, {22, 26}, {23, 24}, {23, 25},
    {23, 26}, {23, 28}, {24, 26}, {24, 27}, {24, 28}, {24, 29}, {24, 30}, {25, 26}, {25, 27}, {25, 28},
    {26, 27}, {27, 28}, {27, 30}, {28, 29}, {28, 30}, {29, 30},
};

template <class P>
void MakePieces(PaintArea* area, std::vector<std::unique_ptr<AreaPiece>>& pieces, int32_t count,
                const char16_t* format) {
    for (int32_t n = 1; n <= count; ++n) pieces.push_back(std::make_unique<P>(area, n, FormatW(format, n)));
}

} // namespace

PaintArea::PaintArea(PaintBoard* board, const WString& name, int32_t pieceCount)
    : m_board(board), m_name(name), m_count(pieceCount) {}

PaintArea::~PaintArea() = default;

void PaintArea::CreatePieces() {
    for (int32_t n = 1; n <= m_count; ++n)
        m_pieces.push_back(std::make_unique<AreaPiece>(this, n, FormatW(u"piece_%d", n)));
}

void AlmondsArea::CreatePieces() { MakePieces<Almond>(this, m_pieces, m_count, u"almond_%d"); }
void Cake::CreatePieces() { MakePieces<CakePiece>(this, m_pieces, m_count, u"paint_cp_%d"); }
void AlmondsArea::BuildNeighbours() { LinkAll(kAlmondPairs, std::size(kAlmondPairs)); }
void Cake::BuildNeighbours() { LinkAll(kCakePairs, std::size(kCakePairs)); }

void PaintArea::Init(const InstanceHandle& mainMovie, SceneInfo* scene) {
    m_mainMovie = mainMovie;
    m_scene = scene;
    if (Instance_Movie* main = mainMovie.GetMovie<Instance_Movie>()) m_areaMovie = main->GetChildByName(m_name);
    CreatePieces();
    for (auto& piece : m_pieces) piece->BuildView();
    BindDataStore();
    BuildNeighbours();
    MakeLinksMutual();
}

void PaintArea::BindDataStore() {
    if (!m_scene) return;
    m_store = dynamic_cast<PaintAreaDataStore*>(m_scene->m_HasDataStore ? m_scene->GetDataStore() : nullptr);
    if (m_store) {
        const std::vector<int32_t> colours = m_store->m_AreaPiecesColors;
        for (auto& piece : m_pieces) {
            const size_t index = size_t(piece->GetNumber() - 1);
            piece->SetColour(index < colours.size() ? colours[index] : -1);
        }
    } else {
        m_store = new PaintAreaDataStore();
        m_store->m_AreaPiecesColors.assign(m_pieces.size(), -1);
        m_scene->SetDataStore(m_store);
    }
    m_bound = true;
}

AreaPiece* PaintArea::GetPiece(int32_t number) const {
    return number >= 1 && size_t(number) <= m_pieces.size() ? m_pieces[size_t(number - 1)].get() : nullptr;
}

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

AreaPiece* PaintArea::PieceAt(float x, float y) const {
    for (const auto& piece : m_pieces)
        if (piece->Contains(x, y)) return piece.get();
    return nullptr;
}

void PaintArea::ClearHighlights() {
    for (auto& piece : m_pieces) piece->SetHighlight(-1);
}
