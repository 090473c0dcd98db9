/*
 * Runs a jigsaw board from building to fade-out. OnLoad picks the variant by scene name, reads the
 * shared points, builds the pieces and then either restores their saved positions or scatters
 * them. A press picks up the front-most piece under the mouse, OnUpdateState drags it, and the
 * release turns it, puts it in place or binds it to neighbours. Bound pieces form a group with one
 * leader, whose record lists the members. Once no real piece is left unplaced, the state goes from
 * kPlaying to kFinishing and, after a fade, to kDone.
 */
#include "game/minigames/jigsaw/JigsawBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/random/Random.h"
#include "game/minigames/jigsaw/JigsawDataStore.h"
#include "game/minigames/jigsaw/JigsawRandom.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "platform/Clock.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(JigsawBoard, "JigsawBoard", MinigameBoard, &CreateNew<JigsawBoard>, u"JigsawBoard")

const LuaClassSpec& JigsawBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"JigsawBoard", {&Board::GetLuaClassName}, {},
                                   &LuaClass<JigsawBoard>::ConstructFromLua};
    return desc;
}

namespace {

// Decoys are numbered after the real pieces. With 16 pieces, 9 decoys and 6 kept, numbers 17 to 22
// stay in play and ScatterPieces puts 23 to 25 away through PlaceOne.
struct JigsawVariant {
    const char16_t* scene;
    int32_t boardFrame, pieces, decoys, decoysKept, pieceFrame; // pieceFrame -1: as built
};

constexpr JigsawVariant kVariants[] = {
    {u"fountain_jigsaw_scene", 0, 15, 0, 0, -1},
    {u"centerpiece_jigsaw_scene", 1, 16, 0, 0, -1},
    {u"bottles_jigsaw_scene", 2, 16, 4, 4, -1},
    {u"fountain_jigsaw_shape_scene", 0, 15, 0, 0, 1},
    {u"brida_jeweler_jigsaw_scene", 3, 16, 9, 6, -1},
    {u"almonds_jigsaw_scene", 4, 16, 6, 4, -1},
};

// The glow starts fully developed: this many updates of a 60th of a second.
constexpr int kGlowWarmUpdates = 400;
constexpr float kGlowX = 600, kGlowY = 400;
constexpr int32_t kSeasonedStep = 45;
const WString kPlaceSound = u"mg_jigsaw_piece_on_place";

} // namespace

JigsawBoard::JigsawBoard() {
    const ProfileInfo* info = GetProfileInfo();
    if (info && info->m_GameMode == kGameModeSeasonedTraveler) m_rotationStep = kSeasonedStep;
}

void JigsawBoard::Init(const WString& name) {
    Board::Init(name);
    SetEventHandler(this);
}

void JigsawBoard::RaiseGlow() {
    if (Instance_Base* glow = m_glow.GetMovie<Instance_Base>()) glow->MoveToFront();
}

// A marker named "p_3_2_4_1" yields indexOf[3] = 2 and indexOf[4] = 1: the second point of piece 3
// meets the first of piece 4. Indexes count from 1, and a last part without a partner is skipped.
void JigsawBoard::ReadPoints() {
    auto* points = GetChildByName(u"points").GetMovie<Instance_Movie>();
    if (!points) return;
    points->SetVisible(false);
    for (Instance_Base* child : points->Children()) {
        // The marker's centre is taken in its parent's coordinates, converted through global ones
        // into the board's, and rounded down to whole units.
        const Point2 local{child->GetLocalX() + child->GetWidth(false) / 2,
                           child->GetLocalY() + child->GetHeight(false) / 2};
        Point2 global, onBoard;
        points->LocalToGlobalPoint(local, global);
        GlobalToLocalPoint(global, onBoard);
        auto point = std::make_unique<JigsawPoint>();
        point->x = int32_t(std::floor(onBoard.x));
        point->y = int32_t(std::floor(onBoard.y));
        // "<any>_<piece>_<index>_<piece>_<index>...".
        std::vector<WString> parts;
        size_t start = 0;
        const WString& name = child->GetName();
        for (size_t cut; (cut = name.find(u'_', start)) != WString::npos; start = cut + 1)
            parts.push_back(name.substr(start, cut - start));
        parts.push_back(name.substr(start));
        for (size_t i = 1; i + 1 < parts.size(); i += 2)
            point->indexOf[ParseInt(parts[i])] = ParseInt(parts[i + 1]);
        m_points.push_back(std::move(point));
    }
}

void JigsawBoard::OnLoad(InstanceHandle handle) {
    if (handle != GetMovieHandle() || !m_scene || m_variant >= 0) return;
    const JigsawVariant* variant = nullptr;
    for (const JigsawVariant& v : kVariants)
        if (m_scene->m_Name == v.scene) variant = &v;
    if (!variant) return;
    m_variant = int32_t(variant - kVariants);
    SetFrame(variant->boardFrame);

    m_glow = CreateEffect(u"zpk6_jigsaw_glow", kGlowX, kGlowY);
    if (Instance_Base* glow = m_glow.GetMovie<Instance_Base>())
        for (int i = 0; i < kGlowWarmUpdates; ++i) glow->UpdateEffect(1.0f / 60);
    if (Instance_Base* color = GetChildByName(u"color").GetMovie<Instance_Base>()) color->SetVisible(false);
    ReadPoints();

    std::vector<JigsawPoint*> points;
    for (const auto& point : m_points) points.push_back(point.get());
    const int32_t total = variant->pieces + variant->decoys;
    for (int32_t n = 1; n <= total; ++n) {
        const bool decoy = n > variant->pieces;
        const WString name = decoy ? FormatW(u"more_piece_%d", n - variant->pieces) : FormatW(u"piece_%d", n);
        Instance_Base* child = GetChildByName(name).GetMovie<Instance_Base>();
        if (!child || !child->IsKindOf(JigsawPiece::GetStaticClass())) {
            Log(kLogInstances, "jigsaw board \"%ls\": no piece \"%ls\"; nothing is built", GetName().c_str(),
                name.c_str());
            m_pieces.clear();
            m_variant = -1;
            return;
        }
        auto* piece = static_cast<JigsawPiece*>(child);
        if (variant->pieceFrame >= 0) piece->SetFrame(variant->pieceFrame);
        // Pieces are added in number order without gaps, so piece n sits at m_pieces[n - 1]; the
        // held index and the saved member indexes rely on it.
        piece->Build(this, n, decoy, points);
        m_pieces.push_back(piece);
    }

    auto* saved = m_scene->m_HasDataStore ? dynamic_cast<JigsawDataStore*>(m_scene->GetDataStore()) : nullptr;
    // Records match pieces by position, so a store of another length cannot be assigned and is
    // replaced.
    if (saved && saved->m_vData.size() != m_pieces.size()) {
        Log(kLogXml, "jigsaw store of \"%ls\" holds %u pieces instead of %u; the pieces are dealt anew",
            m_scene->m_Name.c_str(), unsigned(saved->m_vData.size()), unsigned(m_pieces.size()));
        saved = nullptr;
    }
    if (saved) {
        m_store = saved;
        Restore();
    } else {
        m_store = new JigsawDataStore();
        // The records must exist before scattering, since moving and turning a piece writes to
        // them.
        m_store->m_vData.resize(m_pieces.size());
        m_scene->SetDataStore(m_store);
        ScatterPieces();
    }
    RaiseGlow();
    // Pieces go behind other pieces here, so the glow just raised stays in front.
    ShuffleDrawingOrder();
    // CheckCompletion ignores other states, so this comes first; a restored board that is already
    // complete goes straight on to its finish.
    m_jigsawState = kPlaying;
    CheckCompletion();
}

void JigsawBoard::Restore() {
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        JigsawPiece* piece = m_pieces[i];
        JigsawDataStore::PieceData& record = m_store->m_vData[i];
        // Moving and turning write the record again.
        const double x = record.rotationPtX, y = record.rotationPtY;
        const int32_t orientation = record.orientation;
        switch (record.uiState) {
        case JigsawDataStore::kPlaced: piece->PlaceOne(); break;
        case JigsawDataStore::kFree:
        case JigsawDataStore::kLeader: {
            if (record.uiState == JigsawDataStore::kLeader) {
                // Binding writes the list again.
                const std::vector<uint32_t> members = std::move(record.vBindedPiecesIndexes);
                record.vBindedPiecesIndexes.clear();
                for (uint32_t index : members) {
                    if (index >= m_pieces.size() || index == i) {
                        Log(kLogXml, "jigsaw store of \"%ls\": piece %u names no other piece (%u)",
                            m_scene->m_Name.c_str(), unsigned(i), unsigned(index));
                        continue;
                    }
                    Bind(piece, m_pieces[index]);
                }
            } else {
                piece->BringToFront();
            }
            // A group is bound first, then moved and turned as a whole. Bind has overwritten the
            // leader's saved centre by now, which is why x and y were copied beforehand.
            piece->MoveCentreTo(x, y);
            piece->Turn(orientation);
            break;
        }
        default: break; // a member comes with its leader
        }
    }
}

void JigsawBoard::ScatterPieces() {
    SeedRandomTable(platform::Clock().TickCount());
    const JigsawVariant& variant = kVariants[m_variant];
    for (JigsawPiece* piece : m_pieces) {
        const float w = piece->GetWidth(true), h = piece->GetHeight(true);
        // A piece 100 wide gets an x between 250 and 924, as 1024 - 100 - 250 leaves a spread of
        // 674.
        const double x = std::floor(RandomFloatUpTo(1024 - w - 250) + 250);
        const double y = std::floor(RandomFloatUpTo(768 - h));
        piece->MovePositionTo(x, y);
        for (int turns = int(std::floor(RandomFloatUpTo(3))) + 1; turns > 0; --turns) piece->Turn(m_rotationStep);
        if (piece->m_isDecoy && piece->m_number - variant.pieces > variant.decoysKept) piece->PlaceOne();
    }
}

void JigsawBoard::ShuffleDrawingOrder() {
    const int32_t count = int32_t(m_pieces.size());
    for (int32_t i = 0; i < count; ++i) {
        if (!m_pieces[size_t(i)]->IsFree()) continue;
        for (int draw = 0; draw < 3; ++draw) {
            const int32_t j = RandomIntBetween(0, count - 1);
            if (j != i && m_pieces[size_t(j)]->IsFree()) m_pieces[size_t(i)]->MoveBehind(m_pieces[size_t(j)]->GetHandle());
        }
    }
}

void JigsawBoard::CheckCompletion() {
    if (m_jigsawState != kPlaying) return;
    for (const JigsawPiece* piece : m_pieces)
        if (!piece->m_isDecoy && !piece->m_placed) return;
    m_finishTimer = kFinishTime;
    m_jigsawState = kFinishing;
    if (m_scene) m_scene->m_TimeOff = true;
}

void JigsawBoard::OnMouseDown(InstanceHandle, int32_t button) {
    if (button != 0 || m_heldPiece >= 0) return;
    const Point2 mouse = GetScreenMouse();
    JigsawPiece* picked = nullptr;
    for (JigsawPiece* piece : m_pieces) {
        if (piece->m_placed || !piece->HitTestGlobal(mouse.x, mouse.y, false, nullptr).IsValid()) continue;
        // Each hit piece replaces the pick if the pick lies behind it, which leaves the front-most
        // one.
        if (!picked || picked->IsBehind(piece->GetHandle())) picked = piece;
    }
    if (!picked) return;
    picked->BringToFront();
    if (!IsSoundPlaying(u"mg_jigsaw_piece_on_click")) PlaySound(u"mg_jigsaw_piece_on_click");
    m_heldPiece = picked->m_number - 1;
    // The grab offset is measured from the piece's centre so that Drag can tell where that centre
    // would go and keep it in bounds.
    m_grabX = mouse.x - float(picked->m_centreX);
    m_grabY = mouse.y - float(picked->m_centreY);
    m_moved = false;
    m_lastMouseX = mouse.x;
    m_lastMouseY = mouse.y;
    RaiseGlow();
}

void JigsawBoard::PutPlacedUnderFree() {
    for (JigsawPiece* placed : m_pieces) {
        if (!placed->m_placed) continue;
        for (JigsawPiece* free : m_pieces)
            if (!free->m_placed && free->IsBehind(placed->GetHandle())) placed->MoveBehind(free->GetHandle());
    }
}

void JigsawBoard::OnMouseUp(InstanceHandle, int32_t button) {
    if (button != 0 || m_heldPiece < 0 || size_t(m_heldPiece) >= m_pieces.size()) return;
    JigsawPiece* held = m_pieces[size_t(m_heldPiece)];
    if (m_moved) {
        const Point at = held->m_current.PointAt(0), home = held->m_target.PointAt(0);
        // Only an unturned piece can be placed, and its point 0 stands for the whole piece when
        // the distance to its target is measured.
        if (!held->m_placed && held->m_orientation == 0 && std::hypot(at.x - home.x, at.y - home.y) < kSnapDistance) {
            PlaySound(kPlaceSound);
            held->Place();
            PutPlacedUnderFree();
            CheckCompletion();
        } else {
            // The loop goes on after a match, so one drop can join several neighbours. The held
            // piece is first shifted to make the shared points meet; pieces that came in with an
            // earlier bind are then refused by CanBind as part of the same group.
            for (JigsawPiece* other : m_pieces) {
                double dx = 0, dy = 0;
                if (other == held || !CanBind(held, other, dx, dy)) continue;
                held->MoveBy(dx, dy);
                PlaySound(kPlaceSound);
                Bind(held, other);
            }
        }
        RaiseGlow();
    } else {
        held->Turn(m_rotationStep);
    }
    m_heldPiece = -1;
    m_moved = false;
}

// Only the first point of p that q shares is judged. With p's at (100, 50) and q's at (103, 54),
// the offset is (3, 4), the shift p needs, and its length 5 is compared with kSnapDistance. The
// offset is also written when that test fails.
bool JigsawBoard::PointTest(JigsawPiece* p, JigsawPiece* q, double& offsetX, double& offsetY) {
    for (const JigsawPoint* point : p->m_points) {
        auto shared = point->indexOf.find(q->m_number);
        if (shared == point->indexOf.end()) continue;
        const Point mine = p->m_current.PointAt(point->indexOf.at(p->m_number) - 1);
        const Point theirs = q->m_current.PointAt(shared->second - 1);
        offsetX = theirs.x - mine.x;
        offsetY = theirs.y - mine.y;
        return std::hypot(offsetX, offsetY) < kSnapDistance;
    }
    return false;
}

// Pieces turned differently, placed, or already grouped together are refused. The whole group of a
// is tested, but of b just the piece itself, since OnMouseUp offers every other piece in turn.
bool JigsawBoard::CanBind(JigsawPiece* a, JigsawPiece* b, double& offsetX, double& offsetY) {
    if (a->m_orientation != b->m_orientation || a->m_placed || b->m_placed) return false;
    if ((b->m_isMember && b->m_leader == a) || (a->m_isMember && a->m_leader == b) ||
        (a->m_isMember && b->m_isMember && a->m_leader == b->m_leader))
        return false;
    if (!a->m_isMember && !a->m_isLeader) return PointTest(a, b, offsetX, offsetY);
    JigsawPiece* leader = a->GroupLeader();
    if (PointTest(leader, b, offsetX, offsetY)) return true;
    for (JigsawPiece* member : leader->m_members)
        if (PointTest(member, b, offsetX, offsetY)) return true;
    return false;
}

// Clears the joining piece's own members, so a caller that needs them must copy the list first.
// The live lists and the saved records change together; records hold the zero-based index, so
// piece 5 is stored as 4.
void JigsawBoard::Absorb(JigsawPiece* leader, JigsawPiece* piece) {
    leader->m_isLeader = true;
    leader->m_members.push_back(piece);
    piece->m_leader = leader;
    piece->m_isMember = true;
    piece->m_isLeader = false;
    piece->m_members.clear();
    JigsawDataStore::PieceData* own = piece->Record();
    if (own) {
        own->vBindedPiecesIndexes.clear();
        own->uiState = JigsawDataStore::kMember;
    }
    if (JigsawDataStore::PieceData* record = leader->Record()) {
        record->vBindedPiecesIndexes.push_back(uint32_t(piece->m_number - 1));
        record->uiState = JigsawDataStore::kLeader;
    }
}

void JigsawBoard::Bind(JigsawPiece* a, JigsawPiece* b) {
    // A member of either group stands for its group's leader, so no piece
    // ever belongs to two groups.
    JigsawPiece* leader = a->GroupLeader();
    JigsawPiece* other = b->GroupLeader();
    if (leader == other) return;
    // If just one side has a group, that side's leader stays; with two groups, a's leader takes
    // over the other's.
    if (!leader->m_isLeader && other->m_isLeader) std::swap(leader, other);
    // Copied by value because Absorb empties the list. If 1 leads 2 and 5 leads 6 and 7, joining
    // them leaves 1 with 2, 5, 6 and 7.
    const std::vector<JigsawPiece*> joining = other->m_members;
    Absorb(leader, other);
    for (JigsawPiece* member : joining) Absorb(leader, member);
    leader->Reposition();
    for (JigsawPiece* member : leader->m_members) member->Reposition();
    leader->RecomputeGroupCentre();
    // The record follows the bind at once, so a reload finds the group where it lay.
    if (JigsawDataStore::PieceData* record = leader->Record()) {
        record->rotationPtX = leader->m_centreX;
        record->rotationPtY = leader->m_centreY;
    }
    leader->BringToFront();
}

void JigsawBoard::Drag() {
    const Point2 mouse = GetScreenMouse();
    m_mouseX = mouse.x;
    m_mouseY = mouse.y;
    const bool changed = m_mouseX != m_lastMouseX || m_mouseY != m_lastMouseY;
    if (!m_moved && changed) m_moved = true;
    if (!m_moved || !changed || size_t(m_heldPiece) >= m_pieces.size()) return;
    const float x = m_mouseX - m_grabX, y = m_mouseY - m_grabY;
    const float correctX = x < kDragMinX ? float(kDragMinX) - x : x > kDragMaxX ? float(kDragMaxX) - x : 0.0f;
    const float correctY = y < kDragMinY ? float(kDragMinY) - y : y > kDragMaxY ? float(kDragMaxY) - y : 0.0f;
    const float dx = m_mouseX - m_lastMouseX + correctX, dy = m_mouseY - m_lastMouseY + correctY;
    // Stores the corrected position, not the real one. With the centre 12 past the right limit,
    // correctX is -12; if the mouse then backs up by 5, the step is -5 + 12 - 7 = 0, so the piece
    // waits at the edge until the mouse is back in range.
    m_lastMouseX = m_mouseX + correctX;
    m_lastMouseY = m_mouseY + correctY;
    m_pieces[size_t(m_heldPiece)]->MoveBy(dx, dy);
}

void JigsawBoard::Finish() {
    auto* color = GetChildByName(u"color").GetMovie<Instance_Base>();
    if (m_finishTimer == kFinishTime) {
        // Moves the timer off its starting value, so this first-time block does not run again even
        // when the frame time is 0.
        m_finishTimer -= 0.01f;
        if (color) color->SetVisible(true);
        for (JigsawPiece* piece : m_pieces) {
            if (piece->m_isDecoy) continue;
            for (int i = 0; i < piece->m_current.m_count; ++i) {
                const Point p = piece->m_current.PointAt(i);
                CreateEffect(u"found2", float(p.x), float(p.y));
            }
        }
    }
    m_finishTimer -= GetFrameTime();
    if (m_finishTimer <= 0) {
        m_jigsawState = kDone;
        CompleteScene();
        return;
    }
    // With half the time left f is 0.5: real pieces and the colour picture are both at half
    // opacity, while decoys are gone from the first step.
    const float f = 1 - m_finishTimer / kFinishTime;
    for (JigsawPiece* piece : m_pieces) piece->SetOpacity(piece->m_isDecoy ? 0.0f : 1 - f);
    if (color) color->SetOpacity(f);
}

void JigsawBoard::OnUpdateState(int32_t state) {
    Board::OnUpdateState(state);
    if (m_heldPiece >= 0) Drag();
    if (m_jigsawState == kFinishing) Finish();
}
